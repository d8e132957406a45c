/*
 * Converts the fixed-size header between its bytes and the FileHeader fields, with every integer
 * stored big-endian at a fixed offset. Parse reads the fields and rejects an unknown version,
 * algorithm or chunk size with a Damaged error whose path is left empty. It never checks the MAC.
 * AuthenticatedBytes rebuilds the first kAuthenticatedSize bytes from the fields, and Serialize
 * puts the MAC after them at offset 64, so the MAC covers exactly what precedes it in the
 * serialized header.
 */
#include "FileHeader.h"

#include "AreaError.h"

#include <algorithm>
#include <string>

namespace reflib {

namespace {

// Offsets of the fields; all integers are big-endian.
constexpr std::size_t kVersionOffset = 8;
constexpr std::size_t kAlgorithmOffset = 10;
// Four bytes, 12 to 15, ending where the area id begins at 16.
constexpr std::size_t kChunkSizeOffset = 12;
constexpr std::size_t kAreaIdOffset = 16;
constexpr std::size_t kSaltOffset = 32;
constexpr std::size_t kMacOffset = 64;

std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Example: bytes 0x00 0x01 give 1, the current kVersion.
    return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Example: bytes 00 01 00 00 give 65536, the default chunk size.
    return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
           (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

void Write16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<std::uint8_t>(value);
}

void Write32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    // Shifts run 24, 16, 8, 0, so the most significant byte lands first.
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Zero is excluded explicitly because 0 & (0 - 1) is also zero.
bool IsPowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace

bool FileHeader::StartsWithMagic(std::span<const std::uint8_t> bytes) {
    // A span shorter than the magic, such as a short read of a tiny file, yields false instead of
    // reading past its end.
    return bytes.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), bytes.begin());
}

FileHeader FileHeader::Parse(std::span<const std::uint8_t, kSize> bytes) {
    FileHeader header;
    header.version = Read16(bytes, kVersionOffset);
    header.algorithm = Read16(bytes, kAlgorithmOffset);
    header.chunkSize = Read32(bytes, kChunkSizeOffset);
    if (header.version != kVersion)
        throw AreaError(Failure::Damaged, {}, ERROR_INVALID_DATA,
                        L"不支持的格式版本 " + std::to_wstring(header.version));
    if (header.algorithm != kAlgorithm)
        throw AreaError(Failure::Damaged, {}, ERROR_INVALID_DATA, L"不支持的算法 " + std::to_wstring(header.algorithm));
    // Only powers of two from 4096 to 1048576 pass; 12288 lies inside the range yet is rejected.
    if (header.chunkSize < kMinChunkSize || header.chunkSize > kMaxChunkSize || !IsPowerOfTwo(header.chunkSize))
        throw AreaError(Failure::Damaged, {}, ERROR_INVALID_DATA, L"无效的块大小 " + std::to_wstring(header.chunkSize));
    // The checks look only at the integers; the id, salt and MAC bytes are taken as they are.
    std::copy_n(bytes.begin() + kAreaIdOffset, header.areaId.size(), header.areaId.begin());
    std::copy_n(bytes.begin() + kSaltOffset, header.salt.size(), header.salt.begin());
    std::copy_n(bytes.begin() + kMacOffset, header.mac.size(), header.mac.begin());
    return header;
}

std::array<std::uint8_t, FileHeader::kAuthenticatedSize> FileHeader::AuthenticatedBytes() const {
    std::array<std::uint8_t, kAuthenticatedSize> bytes{};
    std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
    Write16(bytes, kVersionOffset, version);
    Write16(bytes, kAlgorithmOffset, algorithm);
    Write32(bytes, kChunkSizeOffset, chunkSize);
    std::copy(areaId.begin(), areaId.end(), bytes.begin() + kAreaIdOffset);
    std::copy(salt.begin(), salt.end(), bytes.begin() + kSaltOffset);
    return bytes;
}

FileHeader::Bytes FileHeader::Serialize() const {
    Bytes bytes{};
    auto authenticated = AuthenticatedBytes();
    std::copy(authenticated.begin(), authenticated.end(), bytes.begin());
    std::copy(mac.begin(), mac.end(), bytes.begin() + kMacOffset);
    return bytes;
}

}  // namespace reflib
