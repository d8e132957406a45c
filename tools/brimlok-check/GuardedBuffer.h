// A buffer whose last byte lies flush against a large reserved, never
// committed region, with sentinel bytes filling the space before it: a write
// past the capacity faults at once, however far past it lands within that
// region, and a write before the start is found afterwards.
#pragma once

#include "common/UniqueHandle.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class GuardedBuffer {
public:
    static constexpr std::uint8_t kSentinel = 0xA5;
    // Inaccessible after the buffer: far more than any copy of a path or a text runs over.
    static constexpr std::size_t kGuardBytes = 1024 * 1024;

    explicit GuardedBuffer(std::size_t bytes);

    std::uint8_t* Data() const { return m_data; }
    std::size_t Bytes() const { return m_bytes; }
    std::vector<std::uint8_t> Contents() const;
    // How far before the start the damaged sentinel byte nearest the buffer lies, if any.
    std::optional<std::size_t> SentinelDamage() const;

private:
    static void Release(void* region);
    using Region = UniqueHandle<void*, &GuardedBuffer::Release>;

    Region m_region;
    std::uint8_t* m_data = nullptr;
    std::size_t m_bytes = 0;
    std::size_t m_sentinelBytes = 0;
};
