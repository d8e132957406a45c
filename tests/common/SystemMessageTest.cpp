// The system's text for an error code, as FormatMessageW gives it, one line.
#include "SystemText.h"
#include "common/SystemMessage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Read another way: into a fixed buffer, trimmed by hand (tests/support).
std::wstring Expected(DWORD code) { return SystemText(code); }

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
