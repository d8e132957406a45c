/*
 * Stateless helpers in the text namespace: hex encoding and decoding of byte buffers, quoting of
 * command-line arguments, escaping and cutting of library text for the table, display width, and
 * one check title. Each function stands alone.
 */
#include "Text.h"

#include "library/Brimlok.h"

#include <windows.h>

#include <cwchar>

namespace text {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        // Lowercase digits, high nibble first: 0x3A gives "3a".
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

namespace {

int HexDigit(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

}  // namespace

// Either case is accepted, e.g. "0aFF" gives 0x0A 0xFF; a single bad digit rejects the whole text.
std::optional<std::vector<std::uint8_t>> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t index = 0; index < hex.size(); index += 2) {
        int high = HexDigit(hex[index]);
        int low = HexDigit(hex[index + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

std::wstring QuoteArgument(std::wstring_view argument) {
    // Backslashes are literal except before a quote, where they double.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t character : argument) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, plus one more that escapes the quote; anywhere
        // else they stay as counted.
        quoted.append(character == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(character);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

namespace {

std::wstring Escape(wchar_t character) {
    switch (character) {
        case L'\r':
            return L"\\r";
        case L'\n':
            return L"\\n";
        case L'\t':
            return L"\\t";
        default:
            break;
    }
    // Other C0 controls and DEL become \x with two hex digits, so 0x01 gives \x01.
    if (character < 0x20 || character == 0x7F) {
        wchar_t escaped[8];
        std::swprintf(escaped, 8, L"\\x%02X", static_cast<unsigned>(character));
        return escaped;
    }
    return std::wstring(1, character);
}

}  // namespace

std::wstring Printable(std::wstring_view text, std::size_t limit) {
    std::wstring printable;
    for (std::size_t index = 0; index < text.size(); ++index) {
        std::wstring piece = Escape(text[index]);
        // A piece is never split: with limit 3, "ab" followed by CR gives "ab" and the ellipsis,
        // because \r needs two characters. The ellipsis goes beyond the limit.
        if (printable.size() + piece.size() > limit) {
            printable.push_back(L'\x2026');
            break;
        }
        printable += piece;
    }
    return printable;
}

std::size_t Width(std::wstring_view text) {
    std::size_t width = 0;
    for (wchar_t character : text) {
        // Each UTF-16 unit is counted alone, so a surrogate pair counts as two columns.
        bool wide = (character >= 0x1100 && character <= 0x115F) || (character >= 0x2E80 && character <= 0xA4CF) ||
                    (character >= 0xAC00 && character <= 0xD7A3) || (character >= 0xF900 && character <= 0xFAFF) ||
                    (character >= 0xFE30 && character <= 0xFE4F) || (character >= 0xFF00 && character <= 0xFF60) ||
                    (character >= 0xFFE0 && character <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

std::wstring VisitFolderCheckTitle() { return std::wstring(brimlok::kVisitDirectory) + L" exists after the call"; }

}  // namespace text
