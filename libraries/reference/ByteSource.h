// Where a stream cipher reads from: a file, or memory in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace reflib {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills the whole buffer unless the end comes first; returns the count read (0 at the end).
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
};

}  // namespace reflib
