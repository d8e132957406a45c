#include "GuardPagedBuffer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

std::size_t PageSize() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return system.dwPageSize;
}

std::size_t RoundUp(std::size_t bytes, std::size_t page) { return (bytes + page - 1) / page * page; }

bool Within(const void* address, const std::uint8_t* start, std::size_t bytes) {
    auto at = reinterpret_cast<std::uintptr_t>(address);
    auto from = reinterpret_cast<std::uintptr_t>(start);
    return at >= from && at - from < bytes;
}

}  // namespace

GuardPagedBuffer::GuardPagedBuffer(std::size_t bytes) : m_bytes(bytes), m_pageSize(PageSize()) {
    std::size_t inside = RoundUp(std::max<std::size_t>(bytes, 1), m_pageSize);
    std::size_t total = inside + 2 * m_pageSize;
    m_region = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (m_region == nullptr) throw std::bad_alloc();
    DWORD previous = 0;
    if (!VirtualProtect(m_region, m_pageSize, PAGE_NOACCESS, &previous) ||
        !VirtualProtect(m_region + m_pageSize + inside, m_pageSize, PAGE_NOACCESS, &previous)) {
        VirtualFree(m_region, 0, MEM_RELEASE);
        throw std::bad_alloc();
    }
    m_data = m_region + m_pageSize + inside - bytes;
    std::memset(m_region + m_pageSize, kSentinel, inside - bytes);
}

GuardPagedBuffer::~GuardPagedBuffer() { VirtualFree(m_region, 0, MEM_RELEASE); }

void GuardPagedBuffer::Clear() { std::memset(m_data, 0, m_bytes); }

bool GuardPagedBuffer::IsPastEnd(const void* address) const { return Within(address, m_data + m_bytes, m_pageSize); }

bool GuardPagedBuffer::IsBeforeStart(const void* address) const {
    return Within(address, m_region, static_cast<std::size_t>(m_data - m_region));
}

bool GuardPagedBuffer::SentinelsIntact() const {
    return std::all_of(m_region + m_pageSize, m_data, [](std::uint8_t byte) { return byte == kSentinel; });
}
