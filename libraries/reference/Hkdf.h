// HKDF-SHA256 (RFC 5869) built on CNG's HMAC: Wine's CNG has no HKDF of its own.
#pragma once

#include "HmacSha256.h"
#include "WipingAllocator.h"

#include <cstdint>
#include <span>

namespace reflib {

class Hkdf {
public:
    static constexpr std::size_t kMaxLength = 255 * HmacSha256::kSize;

    // The pseudorandom key: HMAC(salt, input key material).
    static SecureBytes Extract(const HmacSha256& hmac, std::span<const std::uint8_t> salt,
                               std::span<const std::uint8_t> inputKey);
    // length bytes of output keying material from the pseudorandom key and info.
    static SecureBytes Expand(const HmacSha256& hmac, std::span<const std::uint8_t> pseudorandomKey,
                              std::span<const std::uint8_t> info, std::size_t length);
};

}  // namespace reflib
