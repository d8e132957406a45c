/*
 * Reads only enough of an RT_ICON image to check its size and depth. The 8-byte PNG signature
 * decides between the PNG path, which reads width and height from the IHDR chunk in big-endian
 * order, and the bitmap path, which requires a 40-byte BITMAPINFOHEADER and throws for any other
 * size.
 */
#include "IconImage.h"

#include "ByteReader.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace resource_check {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t kPngHeaderChunk = 0x49484452;  // "IHDR"
constexpr std::uint32_t kBitmapInfoHeaderSize = 40;

// Checks the length first so that data shorter than 8 bytes is never compared past its end.
bool StartsWithPngSignature(std::span<const std::byte> data) {
    return data.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin(),
                      [](std::uint8_t expected, std::byte actual) {
                          return std::to_integer<std::uint8_t>(actual) == expected;
                      });
}

IconImage DecodePng(std::span<const std::byte> data) {
    // Starts reading right after the signature. IHDR must be the first chunk, and its length word
    // is skipped.
    ByteReader reader(data, kPngSignature.size());
    reader.U32BigEndian();  // chunk length
    if (reader.U32BigEndian() != kPngHeaderChunk) throw std::runtime_error("PNG does not start with IHDR");
    IconImage image;
    image.isPng = true;
    image.width = static_cast<std::int32_t>(reader.U32BigEndian());
    image.height = static_cast<std::int32_t>(reader.U32BigEndian());
    return image;
}

// Reads the header little-endian. The stored height counts both the colour rows and the mask rows.
IconImage DecodeBitmap(std::span<const std::byte> data) {
    ByteReader reader(data);
    const std::uint32_t headerSize = reader.U32();
    if (headerSize != kBitmapInfoHeaderSize) {
        throw std::runtime_error("neither PNG nor BITMAPINFOHEADER: header size " + std::to_string(headerSize));
    }
    IconImage image;
    image.width = static_cast<std::int32_t>(reader.U32());
    image.height = static_cast<std::int32_t>(reader.U32());
    reader.U16();  // planes
    image.bitCount = reader.U16();
    return image;
}

}  // namespace

IconImage IconImage::Decode(std::span<const std::byte> data) {
    return StartsWithPngSignature(data) ? DecodePng(data) : DecodeBitmap(data);
}

}  // namespace resource_check
