// Text conversions the checker needs between the library's buffers, the report
// files its children write, and the UTF-8 it prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

std::string ToUtf8(std::wstring_view wide);
std::wstring FromUtf8(std::string_view utf8);

std::string Hex(const std::vector<std::uint8_t>& bytes);
// Nothing when the text is not an even run of hex digits.
std::optional<std::vector<std::uint8_t>> FromHex(std::string_view hex);

// One argument quoted so CommandLineToArgvW and the C runtime read it back unchanged.
std::wstring QuoteArgument(std::wstring_view argument);

// Control characters as escapes, cut to at most `limit` characters with an ellipsis,
// so one library text cannot break the table's layout.
std::wstring Printable(std::wstring_view text, std::size_t limit);

}  // namespace text
