// The header of one RT_ICON image: a BITMAPINFOHEADER, or the IHDR chunk of a PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace resource_check {

class IconImage {
public:
    // Throws when the data is neither a bitmap header nor a PNG.
    static IconImage Decode(std::span<const std::byte> data);

    bool isPng = false;
    // For a bitmap the height counts the colour and the mask rows: twice the icon's height.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 0;  // bitmaps only
};

}  // namespace resource_check
