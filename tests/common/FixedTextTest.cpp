#include "common/FixedText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FixedTextTest, TextsAndNumbersFollowEachOther) {
    wchar_t buffer[64];
    FixedText text(buffer);
    text.Append(L"线程：").AppendNumber(1234, 10).Append(L" ").Append(L"0x").AppendNumber(0xC0000005, 16, 8);
    text.Append(L" ").AppendNumber(0xBAD8, 16, 16).Append(L"abc", 2);
    EXPECT_EQ(std::wstring(text.Text()), L"线程：1234 0xC0000005 000000000000BAD8ab");
    EXPECT_EQ(text.Length(), std::wstring(text.Text()).size());
}

TEST(FixedTextTest, IsCutToFitAndAlwaysTerminated) {
    wchar_t buffer[6];
    for (wchar_t& unit : buffer) unit = L'#';
    FixedText text(buffer);
    text.Append(L"abc").AppendNumber(123456, 10).Append(L"more");
    EXPECT_EQ(std::wstring(buffer, 6), std::wstring(L"abc12\0", 6));
    EXPECT_EQ(text.Length(), 5u);
    // Room for the terminator only.
    wchar_t one[1] = {L'#'};
    FixedText empty(one);
    empty.Append(L"x").AppendNumber(7, 10);
    EXPECT_EQ(one[0], L'\0');
    EXPECT_EQ(empty.Length(), 0u);
}

}  // namespace
