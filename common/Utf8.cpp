/*
 * Converts between UTF-16 and a code page in two passes: the first call measures the output, and
 * the second fills a string of exactly that size.
 */
#include "Utf8.h"

#include <windows.h>

namespace {

std::string ToCodePage(UINT codePage, std::wstring_view wide) {
    // Empty input returns early, because the conversion calls fail on a length of zero.
    if (wide.empty()) return {};
    int length = static_cast<int>(wide.size());
    int needed = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), length, converted.data(), needed, nullptr, nullptr);
    return converted;
}

}  // namespace

std::string ToUtf8(std::wstring_view wide) { return ToCodePage(CP_UTF8, wide); }

std::string ToAnsi(std::wstring_view wide) { return ToCodePage(CP_ACP, wide); }

std::optional<std::wstring> FromUtf8(std::string_view utf8) {
    // An empty input is valid and gives an empty text, not nothing.
    if (utf8.empty()) return std::wstring();
    int length = static_cast<int>(utf8.size());
    // With MB_ERR_INVALID_CHARS, invalid bytes make the call return 0, which becomes nothing.
    int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), needed);
    return wide;
}
