// Text forms the checker needs for the library's buffers, its children's
// command lines and report files, and its table (UTF-8 is common/Utf8.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

std::string Hex(const std::vector<std::uint8_t>& bytes);
// Nothing when the text is not an even run of hex digits.
std::optional<std::vector<std::uint8_t>> FromHex(std::string_view hex);

// One argument quoted so CommandLineToArgvW and the C runtime read it back unchanged.
std::wstring QuoteArgument(std::wstring_view argument);

// Control characters as escapes, cut to at most `limit` characters with an ellipsis,
// so one library text cannot break the table's layout.
std::wstring Printable(std::wstring_view text, std::size_t limit);

// The columns a terminal gives the text: two for each East Asian wide character.
std::size_t Width(std::wstring_view text);

// The title of the check that the visitor directory exists after its call.
std::wstring VisitFolderCheckTitle();

}  // namespace text
