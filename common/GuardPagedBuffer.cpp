/*
 * Lays out one reservation: an inaccessible page, committed sentinels, the buffer ending on a page
 * boundary, then a reserved but uncommitted guard region.
 */
#include "GuardPagedBuffer.h"

#include <windows.h>

#include <cstring>
#include <new>

namespace {

std::size_t PageSize() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return system.dwPageSize;
}

// At least one sentinel byte before the buffer, a page of them when the size is a whole number of pages.
std::size_t SentinelBytesFor(std::size_t bytes, std::size_t page) { return page - bytes % page; }

bool Within(const void* address, const std::uint8_t* start, std::size_t bytes) {
    auto at = reinterpret_cast<std::uintptr_t>(address);
    auto from = reinterpret_cast<std::uintptr_t>(start);
    // Compares by difference from start, so an address below start wraps to a large value and is
    // rejected.
    return at >= from && at - from < bytes;
}

}  // namespace

void GuardPagedBuffer::Release(void* region) { VirtualFree(region, 0, MEM_RELEASE); }

GuardPagedBuffer::GuardPagedBuffer(std::size_t bytes) : m_bytes(bytes) {
    std::size_t page = PageSize();
    // For example, with a page of 4096: 100 bytes give 3996 sentinels and 4096 usable, while 4096
    // bytes give a full page of sentinels and 8192 usable.
    std::size_t usable = bytes + SentinelBytesFor(bytes, page);
    // Reserved whole, committed only from the sentinels to the buffer's end: the rest faults on any access.
    m_region.reset(VirtualAlloc(nullptr, page + usable + kGuardBytes, MEM_RESERVE, PAGE_NOACCESS));
    if (!m_region) throw std::bad_alloc();
    auto* sentinels = static_cast<std::uint8_t*>(m_region.get()) + page;
    // If the commit fails, m_region is already owned, so the reservation is released as the
    // exception leaves the constructor.
    if (!VirtualAlloc(sentinels, usable, MEM_COMMIT, PAGE_READWRITE)) throw std::bad_alloc();
    m_sentinelBytes = usable - bytes;
    m_data = sentinels + m_sentinelBytes;
    std::memset(sentinels, kSentinel, m_sentinelBytes);
}

std::size_t GuardPagedBuffer::BytesBeforeStart(std::size_t bytes) {
    std::size_t page = PageSize();
    return SentinelBytesFor(bytes, page) + page;
}

void GuardPagedBuffer::Clear() const { std::memset(m_data, 0, m_bytes); }

std::vector<std::uint8_t> GuardPagedBuffer::Contents() const {
    return std::vector<std::uint8_t>(m_data, m_data + m_bytes);
}

bool GuardPagedBuffer::IsPastEnd(const void* address) const { return Within(address, m_data + m_bytes, kGuardBytes); }

bool GuardPagedBuffer::IsBeforeStart(const void* address) const {
    const auto* region = static_cast<const std::uint8_t*>(m_region.get());
    return Within(address, region, static_cast<std::size_t>(m_data - region));
}

std::optional<std::size_t> GuardPagedBuffer::SentinelDamage() const {
    // Scans outward from the buffer: distance 1 is the byte right before the first one.
    for (std::size_t distance = 1; distance <= m_sentinelBytes; ++distance) {
        if (m_data[-static_cast<std::ptrdiff_t>(distance)] != kSentinel) return distance;
    }
    return std::nullopt;
}
