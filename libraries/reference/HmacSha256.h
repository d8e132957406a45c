// HMAC-SHA256 on CNG, one message at a time.
#pragma once

#include "CngHandles.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace reflib {

class HmacSha256 {
public:
    static constexpr std::size_t kSize = 32;
    using Digest = std::array<std::uint8_t, kSize>;

    HmacSha256();
    // The MAC of the parts, concatenated, under the key.
    Digest Compute(std::span<const std::uint8_t> key, std::initializer_list<std::span<const std::uint8_t>> parts) const;
    // Constant-time comparison, so a forger learns nothing from the time a check takes.
    static bool Equal(std::span<const std::uint8_t> left, std::span<const std::uint8_t> right);

private:
    UniqueAlgorithm m_algorithm;
};

}  // namespace reflib
