// Memory for one buffer handed to a library: its last byte lies right before
// a large region that is reserved and never committed, so a write or read past
// the end faults at once, however far past it lands within that region,
// instead of damaging what lies behind. Before its start there are sentinel
// bytes (at least one), checked afterwards, and before them an inaccessible
// page too.
#pragma once

#include "UniqueHandle.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class GuardPagedBuffer {
public:
    static constexpr std::uint8_t kSentinel = 0xA5;
    // Inaccessible after the buffer: far more than any copy of a path or a text runs over.
    static constexpr std::size_t kGuardBytes = 1024 * 1024;

    // Throws std::bad_alloc when the system has no memory or address space for it.
    explicit GuardPagedBuffer(std::size_t bytes);

    // How far before the start of a buffer of that size its sentinels and the
    // inaccessible page before them reach: a fault there is a write before the start.
    static std::size_t BytesBeforeStart(std::size_t bytes);

    template <class Unit>
    Unit* As() const {
        return reinterpret_cast<Unit*>(m_data);
    }
    std::size_t Bytes() const { return m_bytes; }
    void Clear() const;
    std::vector<std::uint8_t> Contents() const;

    // The address lies in the inaccessible region right after the last byte.
    bool IsPastEnd(const void* address) const;
    // The address lies before the first byte, in the sentinels or the page before them.
    bool IsBeforeStart(const void* address) const;
    // Nothing was written into the sentinel bytes before the start.
    bool SentinelsIntact() const { return !SentinelDamage(); }
    // How far before the start the damaged sentinel byte nearest the buffer lies, if any.
    std::optional<std::size_t> SentinelDamage() const;

private:
    static void Release(void* region);
    using Region = UniqueHandle<void*, &GuardPagedBuffer::Release>;

    Region m_region;  // inaccessible page, sentinels, buffer, inaccessible region
    std::uint8_t* m_data = nullptr;
    std::size_t m_bytes = 0;
    std::size_t m_sentinelBytes = 0;
};
