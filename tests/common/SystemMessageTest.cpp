// The system's text for an error code, as FormatMessageW gives it, one line.
#include "common/SystemMessage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Read another way: into a fixed buffer, trimmed by hand.
std::wstring Expected(DWORD code) {
    wchar_t text[512] = {};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  512, nullptr);
    std::wstring message(text, length);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    return message;
}

}  // namespace

TEST(SystemMessage, IsTheSystemsTextWithoutItsLineBreak) {
    for (DWORD code : {ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, ERROR_NOT_ENOUGH_MEMORY, ERROR_INTERNAL_ERROR}) {
        SCOPED_TRACE(code);
        std::optional<std::wstring> message = SystemMessage(code);
        ASSERT_TRUE(message.has_value());
        EXPECT_FALSE(message->empty());
        EXPECT_EQ(*message, Expected(code));
        EXPECT_NE(message->back(), L'\n');
    }
}

TEST(SystemMessage, IsNothingForACodeTheSystemHasNoTextFor) { EXPECT_EQ(SystemMessage(0x2000ABCD), std::nullopt); }
