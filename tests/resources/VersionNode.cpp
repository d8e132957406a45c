/*
 * Parses a version resource into a tree: each node starts with its total length, value length and
 * type, then a null-terminated UTF-16 key, padding to four bytes, the value, more padding, and its
 * children until the node's length is used up. Decode recurses once per child on the span starting
 * at that child.
 */
#include "VersionNode.h"

#include "ByteReader.h"

#include <algorithm>
#include <stdexcept>

namespace resource_check {

namespace {

constexpr std::size_t kNodeHeaderSize = 6;
constexpr std::uint16_t kTextType = 1;

}  // namespace

VersionNode VersionNode::Decode(std::span<const std::byte> data) {
    ByteReader header(data);
    const std::uint16_t length = header.U16();
    // A length under the 6-byte header or past the data throws here, before any read can leave the
    // node.
    if (length < kNodeHeaderSize || length > data.size()) {
        throw std::runtime_error("version node length " + std::to_string(length) + " outside its " +
                                 std::to_string(data.size()) + " bytes");
    }
    const auto nodeData = data.first(length);
    ByteReader reader(nodeData, 2);
    const std::uint16_t valueLength = reader.U16();
    VersionNode node;
    node.type = reader.U16();
    node.key = reader.WideText();
    reader.Align(4);
    // A text value's length counts UTF-16 units; a binary value's counts bytes.
    const std::size_t valueBytes = node.type == kTextType ? valueLength * std::size_t{2} : valueLength;
    // Clamped, so an overstated value length yields a shorter value.
    const auto valueData = reader.Bytes(std::min(valueBytes, reader.Remaining()));
    node.value.assign(valueData.begin(), valueData.end());
    reader.Align(4);
    // Fewer than 6 bytes left is trailing padding, not a child.
    while (reader.Remaining() >= kNodeHeaderSize) {
        node.children.push_back(Decode(nodeData.subspan(reader.Offset())));
        // Advances by the child's own length field, which its Decode call has already checked.
        reader.Skip(ByteReader(nodeData, reader.Offset()).U16());
        reader.Align(4);
    }
    return node;
}

const VersionNode* VersionNode::Child(const std::wstring& childKey) const {
    for (const auto& child : children) {
        if (child.key == childKey) return &child;
    }
    return nullptr;
}

std::wstring VersionNode::Text() const {
    ByteReader reader(value);
    std::wstring text;
    while (reader.Remaining() >= 2) {
        const std::uint16_t unit = reader.U16();
        if (unit == 0) break;
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

}  // namespace resource_check
