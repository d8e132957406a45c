// Conversions between the UTF-16 of the Windows interfaces and the UTF-8 of
// scripts, logs, reports and messages, or the ANSI code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::wstring_view wide);
// Nothing when the bytes are not valid UTF-8.
std::optional<std::wstring> FromUtf8(std::string_view utf8);
// For texts in the system's ANSI code page, such as a root path list.
std::string ToAnsi(std::wstring_view wide);
