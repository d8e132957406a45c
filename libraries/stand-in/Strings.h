// Conversions between the script's and log's UTF-8 and the library's UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Nothing when the bytes are not valid UTF-8.
std::optional<std::wstring> Utf8ToWide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::wstring_view wide);
// For texts written into the root path list, which is in the ANSI code page.
std::string WideToAnsi(std::wstring_view wide);
