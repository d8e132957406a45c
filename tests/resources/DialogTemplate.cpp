/*
 * Decodes an extended dialog template in the order its fields are laid out, using one sequential
 * ByteReader. The header comes first, then menu, class and caption, then a font block only when
 * DS_SETFONT is set, then itemCount items, each realigned to 4 bytes. Fields that can hold either
 * a name or an ordinal are read by peeking at their first word. Decode throws when the signature
 * word is not 0xFFFF.
 */
#include "DialogTemplate.h"

#include "ByteReader.h"

#include <windows.h>

#include <array>
#include <stdexcept>
#include <utility>

namespace resource_check {

namespace {

constexpr std::uint16_t kExtendedSignature = 0xFFFF;
constexpr std::uint16_t kOrdinalMarker = 0xFFFF;

// Maps the predefined class atoms 0x0080 to 0x0085 to their class names. Any other atom stays
// numeric, so 0x0090 gives "#144".
std::wstring ClassAtomName(std::uint16_t atom) {
    static constexpr std::array<std::pair<std::uint16_t, const wchar_t*>, 6> kAtoms{{
        {0x0080, L"Button"},
        {0x0081, L"Edit"},
        {0x0082, L"Static"},
        {0x0083, L"ListBox"},
        {0x0084, L"ScrollBar"},
        {0x0085, L"ComboBox"},
    }};
    for (const auto& [value, name] : kAtoms) {
        if (value == atom) return name;
    }
    return L"#" + std::to_wstring(atom);
}

// Peeks at the first word through a copy of the reader, so the real reader has not moved when a
// string has to be read. Any first word other than 0xFFFF is read as text. 0xFFFF is consumed and
// followed by a 16-bit ordinal.
std::wstring ReadNameOrOrdinal(ByteReader& reader, bool isClass) {
    ByteReader peek = reader;
    if (peek.U16() != kOrdinalMarker) return reader.WideText();
    reader.U16();
    const std::uint16_t ordinal = reader.U16();
    // Only item classes go through the atom table. The dialog's own class ordinal stays "#n".
    return isClass ? ClassAtomName(ordinal) : L"#" + std::to_wstring(ordinal);
}

// Reads the fields in their stored order: point size, weight, italic byte, charset byte, typeface.
DialogFont ReadFont(ByteReader& reader) {
    DialogFont font;
    font.pointSize = reader.U16();
    font.weight = reader.U16();
    font.italic = reader.U8();
    font.charset = reader.U8();
    font.typeface = reader.WideText();
    return font;
}

DialogItem ReadItem(ByteReader& reader) {
    // Each item starts on a 4-byte boundary. The text before it has variable length, so padding
    // may sit in between.
    reader.Align(4);
    DialogItem item;
    item.helpId = reader.U32();
    item.exStyle = reader.U32();
    item.style = reader.U32();
    item.x = reader.I16();
    item.y = reader.I16();
    item.cx = reader.I16();
    item.cy = reader.I16();
    item.id = static_cast<std::int32_t>(reader.U32());
    item.windowClass = ReadNameOrOrdinal(reader, true);
    item.text = ReadNameOrOrdinal(reader, false);
    item.creationDataSize = reader.U16();
    // Creation data is skipped; only its size is kept.
    reader.Skip(item.creationDataSize);
    return item;
}

}  // namespace

DialogTemplate DialogTemplate::Decode(std::span<const std::byte> data) {
    ByteReader reader(data);
    DialogTemplate dialog;
    dialog.version = reader.U16();
    dialog.signature = reader.U16();
    if (dialog.signature != kExtendedSignature) {
        throw std::runtime_error("not an extended dialog template: signature " + std::to_string(dialog.signature));
    }
    dialog.helpId = reader.U32();
    dialog.exStyle = reader.U32();
    dialog.style = reader.U32();
    // The item count sits between the style and the position, so it is read here and used only
    // after the font.
    const std::uint16_t itemCount = reader.U16();
    dialog.x = reader.I16();
    dialog.y = reader.I16();
    dialog.cx = reader.I16();
    dialog.cy = reader.I16();
    dialog.menu = ReadNameOrOrdinal(reader, false);
    // Passes false, so a dialog class given as an ordinal stays "#n" and is never mapped to a
    // control class name.
    dialog.windowClass = ReadNameOrOrdinal(reader, false);
    dialog.caption = reader.WideText();
    // The font block is present exactly when the template asks for its own font.
    if ((dialog.style & DS_SETFONT) != 0) dialog.font = ReadFont(reader);
    for (std::uint16_t i = 0; i < itemCount; ++i) dialog.items.push_back(ReadItem(reader));
    return dialog;
}

}  // namespace resource_check
