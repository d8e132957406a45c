/*
 * Decodes an icon group directory: three header words, the last being the entry count, then that
 * many fixed 14-byte entries, read in order with no padding.
 */
#include "IconGroup.h"

#include "ByteReader.h"

namespace resource_check {

namespace {

// A size byte of 0 stands for 256 pixels.
int PixelSize(std::uint8_t stored) { return stored == 0 ? 256 : stored; }

IconGroupEntry ReadEntry(ByteReader& reader) {
    IconGroupEntry entry;
    // A stored size of 0 becomes 256.
    entry.width = PixelSize(reader.U8());
    entry.height = PixelSize(reader.U8());
    entry.colorCount = reader.U8();
    // Reserved byte, read only to keep the reader in step.
    reader.U8();
    entry.planes = reader.U16();
    entry.bitCount = reader.U16();
    entry.bytesInResource = reader.U32();
    entry.iconId = reader.U16();
    return entry;
}

}  // namespace

IconGroup IconGroup::Decode(std::span<const std::byte> data) {
    ByteReader reader(data);
    IconGroup group;
    group.reserved = reader.U16();
    group.type = reader.U16();
    const std::uint16_t count = reader.U16();
    for (std::uint16_t i = 0; i < count; ++i) group.entries.push_back(ReadEntry(reader));
    return group;
}

}  // namespace resource_check
