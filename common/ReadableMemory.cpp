/*
 * Checks memory with VirtualQuery before touching it. IsReadable walks the range region by region,
 * and the three readers copy only after it agrees, so an unreadable address gives false, a
 * shortened text or 0.
 */
#include "ReadableMemory.h"

#include <windows.h>

namespace {

// PAGE_NOACCESS and PAGE_EXECUTE are left out, so pages that are execute-only count as unreadable.
constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

}  // namespace

bool IsReadable(const void* address, std::size_t size) noexcept {
    auto at = reinterpret_cast<std::uintptr_t>(address);
    if (size == 0) return true;
    // A null start, or a range that wraps past the top of the address space, is refused before any
    // query.
    if (at == 0 || at + size < at) return false;
    const std::uintptr_t end = at + size;
    // A range may span several regions of different protection: each is asked.
    while (at < end) {
        MEMORY_BASIC_INFORMATION region{};
        if (VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) == 0) return false;
        if (region.State != MEM_COMMIT || (region.Protect & kReadable) == 0 || (region.Protect & PAGE_GUARD) != 0) {
            return false;
        }
        // The next region's start may lie past end, which ends the loop.
        at = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
    }
    return true;
}

bool ReadChecked(const void* address, void* out, std::size_t size) noexcept {
    if (!IsReadable(address, size)) return false;
    const auto* from = static_cast<const unsigned char*>(address);
    auto* to = static_cast<unsigned char*>(out);
    for (std::size_t index = 0; index < size; ++index) to[index] = from[index];
    return true;
}

std::size_t ReadTextChecked(const char* address, char* out, std::size_t capacity) noexcept {
    if (capacity == 0) return 0;
    std::size_t length = 0;
    // Checked a page at a time: a text rarely crosses one.
    while (length + 1 < capacity) {
        auto at = reinterpret_cast<std::uintptr_t>(address + length);
        // Bytes left before the next 4096-byte boundary: at 0x1FF0 with capacity 100, inPage is
        // 16, so the chunk is 16.
        std::size_t inPage = 4096 - (at & 4095);
        std::size_t chunk = capacity - 1 - length < inPage ? capacity - 1 - length : inPage;
        if (!IsReadable(address + length, chunk)) break;
        std::size_t end = length + chunk;
        for (; length < end; ++length) {
            out[length] = address[length];
            if (out[length] == '\0') return length;
        }
    }
    // length stays below capacity, so the terminator always fits.
    out[length] = '\0';
    return length;
}

std::uintptr_t ReadPointer(const void* address) noexcept {
    std::uintptr_t value = 0;
    return ReadChecked(address, &value, sizeof value) ? value : 0;
}
