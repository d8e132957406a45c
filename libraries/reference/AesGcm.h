// AES-256-GCM on CNG with one key, for many chunks.
#pragma once

#include "CngHandles.h"

#include <array>
#include <cstdint>
#include <span>

namespace reflib {

class AesGcm {
public:
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kNonceSize = 12;
    static constexpr std::size_t kTagSize = 16;
    using Nonce = std::array<std::uint8_t, kNonceSize>;
    using Tag = std::array<std::uint8_t, kTagSize>;

    explicit AesGcm(std::span<const std::uint8_t> key);

    // output must be as long as plaintext.
    Tag Seal(const Nonce& nonce, std::span<const std::uint8_t> plaintext, std::span<std::uint8_t> output) const;
    // False when the tag does not authenticate; output is wiped then (Wine leaves plaintext in it).
    bool Open(const Nonce& nonce, std::span<const std::uint8_t> ciphertext, const Tag& tag,
              std::span<std::uint8_t> output) const;

private:
    UniqueAlgorithm m_algorithm;
    UniqueKey m_key;
};

}  // namespace reflib
