// One node of a version resource (VS_VERSIONINFO, StringFileInfo, a string table, a String, Var...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace resource_check {

class VersionNode {
public:
    // Decodes the node at the start of data, with all its children. Throws on malformed data.
    static VersionNode Decode(std::span<const std::byte> data);

    // The child with this key, or nullptr.
    const VersionNode* Child(const std::wstring& childKey) const;
    // A text node's value, up to its terminator.
    std::wstring Text() const;

    std::wstring key;
    std::uint16_t type = 0;        // 1: text value, 0: binary value
    std::vector<std::byte> value;  // a copy: the node outlives the module it was read from
    std::vector<VersionNode> children;
};

}  // namespace resource_check
