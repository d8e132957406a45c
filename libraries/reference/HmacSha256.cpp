/*
 * Opens one CNG SHA-256 provider in HMAC mode and reuses it. Each Compute creates a hash object
 * keyed for one message, feeds the parts in order and finishes it. Every CNG status passes through
 * CngStatus::Check.
 */
#include "HmacSha256.h"

#include "CngStatus.h"

namespace reflib {

HmacSha256::HmacSha256() {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    CngStatus::Check(
        BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG),
        L"BCryptOpenAlgorithmProvider(HMAC-SHA256)");
    m_algorithm.reset(algorithm);
}

HmacSha256::Digest HmacSha256::Compute(std::span<const std::uint8_t> key,
                                       std::initializer_list<std::span<const std::uint8_t>> parts) const {
    // CNG takes no empty HMAC key; zero padding makes an empty key equal to one zero byte.
    static constexpr std::uint8_t kZeroKey[1] = {0};
    if (key.empty()) key = kZeroKey;
    BCRYPT_HASH_HANDLE hash = nullptr;
    CngStatus::Check(BCryptCreateHash(m_algorithm.get(), &hash, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                      static_cast<ULONG>(key.size()), 0),
                     L"BCryptCreateHash");
    // The owner frees the hash object on every exit, including a throw from the calls below.
    UniqueHash owner(hash);
    for (std::span<const std::uint8_t> part : parts) {
        // Empty parts add nothing to the message, so they are skipped rather than passed to CNG.
        if (part.empty()) continue;
        CngStatus::Check(BCryptHashData(hash, const_cast<PUCHAR>(part.data()), static_cast<ULONG>(part.size()), 0),
                         L"BCryptHashData");
    }
    Digest digest{};
    CngStatus::Check(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0), L"BCryptFinishHash");
    return digest;
}

bool HmacSha256::Equal(std::span<const std::uint8_t> left, std::span<const std::uint8_t> right) {
    // Only the contents are compared in constant time; a length mismatch returns at once.
    if (left.size() != right.size()) return false;
    std::uint8_t difference = 0;
    // No early exit: every byte pair is folded in before the single test.
    for (std::size_t i = 0; i < left.size(); ++i) difference |= static_cast<std::uint8_t>(left[i] ^ right[i]);
    return difference == 0;
}

}  // namespace reflib
