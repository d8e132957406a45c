// An icon group resource: the directory that names one RT_ICON image per size and depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace resource_check {

struct IconGroupEntry {
    int width = 0;  // 256 where the directory stores 0
    int height = 0;
    std::uint8_t colorCount = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t bytesInResource = 0;
    std::uint16_t iconId = 0;
};

class IconGroup {
public:
    static IconGroup Decode(std::span<const std::byte> data);

    std::uint16_t reserved = 0;
    std::uint16_t type = 0;
    std::vector<IconGroupEntry> entries;
};

}  // namespace resource_check
