// Writes texts into caller buffers: never past the capacity, always terminated
// within it (cut when needed), and never a half character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reflib {

class TextBuffer {
public:
    static void Write(wchar_t* buffer, std::int32_t capacity, std::wstring_view text);
    // The lines in the ANSI code page, CRLF between them; lines that do not fit whole are left out.
    static void WriteAnsiLines(char* buffer, std::int32_t capacity, const std::vector<std::string>& lines);
};

}  // namespace reflib
