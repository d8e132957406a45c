// Deterministic bytes for the large files of the kill and race tests, so a
// result can be told apart from a shifted or partial copy of the original.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace reftest {

inline std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(bytes.data() + i, &state, 8);
    }
    return bytes;
}

}  // namespace reftest
