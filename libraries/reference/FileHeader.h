// The fixed-size header in front of every encrypted file (docs/file-format.md).
#pragma once

#include "AreaId.h"
#include "HmacSha256.h"

#include <array>
#include <cstdint>
#include <span>

namespace reflib {

class FileHeader {
public:
    static constexpr std::array<std::uint8_t, 8> kMagic = {'B', 'R', 'L', 'K', 'F', 'I', 'L', 'E'};
    static constexpr std::uint16_t kVersion = 1;
    static constexpr std::uint16_t kAlgorithm = 1;  // AES-256-GCM chunks, HKDF-SHA256, HMAC-SHA256
    static constexpr std::uint32_t kDefaultChunkSize = 64 * 1024;
    static constexpr std::uint32_t kMinChunkSize = 4 * 1024;
    static constexpr std::uint32_t kMaxChunkSize = 1024 * 1024;
    static constexpr std::size_t kSaltSize = 32;
    static constexpr std::size_t kAuthenticatedSize = 64;  // everything before the MAC
    static constexpr std::size_t kSize = kAuthenticatedSize + HmacSha256::kSize;
    using Salt = std::array<std::uint8_t, kSaltSize>;
    using Bytes = std::array<std::uint8_t, kSize>;

    std::uint16_t version = kVersion;
    std::uint16_t algorithm = kAlgorithm;
    std::uint32_t chunkSize = kDefaultChunkSize;
    AreaId areaId{};
    Salt salt{};
    HmacSha256::Digest mac{};

    static bool StartsWithMagic(std::span<const std::uint8_t> bytes);
    // Reads the fields; checks version, algorithm and chunk size, not the MAC.
    static FileHeader Parse(std::span<const std::uint8_t, kSize> bytes);
    Bytes Serialize() const;
    // The bytes the MAC covers.
    std::array<std::uint8_t, kAuthenticatedSize> AuthenticatedBytes() const;
};

}  // namespace reflib
