// An extended dialog template (DLGTEMPLATEEX and its DLGITEMTEMPLATEEX items), decoded field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace resource_check {

struct DialogFont {
    std::uint16_t pointSize = 0;
    std::uint16_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t charset = 0;
    std::wstring typeface;
};

// Name-or-ordinal fields are text: empty when absent, "#n" for an ordinal, and a predefined
// class atom becomes its class name ("Button"), as the window manager treats both alike.
struct DialogItem {
    std::uint32_t helpId = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t style = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cx = 0;
    std::int16_t cy = 0;
    std::int32_t id = 0;
    std::wstring windowClass;
    std::wstring text;
    std::uint16_t creationDataSize = 0;
};

class DialogTemplate {
public:
    // Throws when the data is not an extended template or ends early.
    static DialogTemplate Decode(std::span<const std::byte> data);

    std::uint16_t version = 0;
    std::uint16_t signature = 0;
    std::uint32_t helpId = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t style = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cx = 0;
    std::int16_t cy = 0;
    std::wstring menu;
    std::wstring windowClass;
    std::wstring caption;
    std::optional<DialogFont> font;
    std::vector<DialogItem> items;
};

}  // namespace resource_check
