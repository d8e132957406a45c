/*
 * Fills caller buffers of capacity units and keeps one unit for the terminator: Write cuts a wide
 * text, while WriteAnsiLines leaves out lines that do not fit whole.
 */
#include "TextBuffer.h"

#include <algorithm>
#include <cstring>

namespace reflib {

void TextBuffer::Write(wchar_t* buffer, std::int32_t capacity, std::wstring_view text) {
    if (buffer == nullptr || capacity <= 0) return;
    // For capacity 5 and a text of 8 units, 4 units are copied and the terminator goes at index 4.
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
    // A high surrogate without its pair would end the text in half a character.
    if (length > 0 && length < text.size() && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    std::copy_n(text.data(), length, buffer);
    buffer[length] = L'\0';
}

void TextBuffer::WriteAnsiLines(char* buffer, std::int32_t capacity, const std::vector<std::string>& lines) {
    if (buffer == nullptr || capacity <= 0) return;
    std::string text;
    for (const std::string& line : lines) {
        // The CRLF counts only between lines. With capacity 10, "abc" then "defg" needs 3 + 2 + 4
        // = 9 and fits; the first line that misfits ends the loop, so later shorter ones are
        // dropped too.
        std::size_t needed = text.size() + (text.empty() ? 0 : 2) + line.size();
        if (needed > static_cast<std::size_t>(capacity) - 1) break;
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
}

}  // namespace reflib
