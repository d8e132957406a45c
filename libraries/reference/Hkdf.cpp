/*
 * Implements HKDF's extract and expand steps on a shared HmacSha256, returning keys in SecureBytes
 * and zeroing the local digest copies before returning.
 */
#include "Hkdf.h"

#include "AreaError.h"

#include <algorithm>
#include <array>

namespace reflib {

SecureBytes Hkdf::Extract(const HmacSha256& hmac, std::span<const std::uint8_t> salt,
                          std::span<const std::uint8_t> inputKey) {
    // No salt means HashLen zero bytes (RFC 5869, 2.2).
    std::array<std::uint8_t, HmacSha256::kSize> zeroSalt{};
    if (salt.empty()) salt = zeroSalt;
    HmacSha256::Digest digest = hmac.Compute(salt, {inputKey});
    SecureBytes key(digest.begin(), digest.end());
    SecureZeroMemory(digest.data(), digest.size());
    return key;
}

SecureBytes Hkdf::Expand(const HmacSha256& hmac, std::span<const std::uint8_t> pseudorandomKey,
                         std::span<const std::uint8_t> info, std::size_t length) {
    // With at most 255 blocks, the one-byte counter runs from 1 to 255 and never wraps.
    if (length > kMaxLength) throw AreaError(Failure::System, {}, ERROR_INVALID_PARAMETER, L"HKDF");
    SecureBytes output;
    output.reserve(length);
    HmacSha256::Digest block{};
    std::span<const std::uint8_t> previous;
    for (std::uint8_t counter = 1; output.size() < length; ++counter) {
        std::uint8_t counterByte[1] = {counter};
        // T(i) = HMAC(PRK, T(i-1) | info | i), with T(0) empty; previous views block, which
        // Compute has read before the new digest replaces it.
        block = hmac.Compute(pseudorandomKey, {previous, info, counterByte});
        // Example: a length of 40 takes all 32 bytes of the first block and 8 of the second.
        std::size_t take = std::min(block.size(), length - output.size());
        output.insert(output.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(take));
        previous = block;
    }
    SecureZeroMemory(block.data(), block.size());
    return output;
}

}  // namespace reflib
