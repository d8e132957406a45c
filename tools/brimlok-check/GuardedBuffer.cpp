#include "GuardedBuffer.h"

#include "Win32Error.h"

#include <cstring>

namespace {

std::size_t PageSize() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize;
}

}  // namespace

void GuardedBuffer::Release(void* region) { VirtualFree(region, 0, MEM_RELEASE); }

GuardedBuffer::GuardedBuffer(std::size_t bytes) : m_bytes(bytes) {
    std::size_t page = PageSize();
    // At least one sentinel page's worth before the buffer, even when the size is a whole number of pages.
    std::size_t usablePages = bytes / page + 1;
    std::size_t usable = usablePages * page;
    // Reserved whole, committed only up to the buffer's end: the rest faults on any access.
    m_region.reset(VirtualAlloc(nullptr, usable + kGuardBytes, MEM_RESERVE, PAGE_NOACCESS));
    if (!m_region) throw Win32Error(L"VirtualAlloc");
    auto* base = static_cast<std::uint8_t*>(m_region.get());
    if (!VirtualAlloc(base, usable, MEM_COMMIT, PAGE_READWRITE)) throw Win32Error(L"VirtualAlloc");
    m_sentinelBytes = usable - bytes;
    m_data = base + m_sentinelBytes;
    std::memset(base, kSentinel, m_sentinelBytes);
}

std::vector<std::uint8_t> GuardedBuffer::Contents() const {
    return std::vector<std::uint8_t>(m_data, m_data + m_bytes);
}

std::optional<std::size_t> GuardedBuffer::SentinelDamage() const {
    for (std::size_t distance = 1; distance <= m_sentinelBytes; ++distance) {
        if (m_data[-static_cast<std::ptrdiff_t>(distance)] != kSentinel) return distance;
    }
    return std::nullopt;
}
