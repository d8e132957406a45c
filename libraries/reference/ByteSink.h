// Where a stream cipher writes to: a file, or memory in tests.
#pragma once

#include <cstdint>
#include <span>

namespace reflib {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::span<const std::uint8_t> data) = 0;
};

}  // namespace reflib
