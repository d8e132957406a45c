// Random bytes from the system's generator.
#pragma once

#include <cstdint>
#include <span>

namespace reflib {

class Random {
public:
    static void Fill(std::span<std::uint8_t> buffer);
};

}  // namespace reflib
