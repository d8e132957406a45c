// An error raised by a handler is caught once by the framework, reported in
// its error box owned by the dialog, and the dialog goes on working.
#include "ConsoleProcess.h"
#include "Polling.h"
#include "Text.h"
#include "probe/ProbeResource.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct RaisedError {
    const char* name;
    int button;
    std::string text;  // UTF-8
    BoxIcon icon;
    bool systemModal;
};

// Test names and failure messages show the case by its name.
void PrintTo(const RaisedError& value, std::ostream* out) { *out << value.name; }

std::string SystemMessage(DWORD error) {
    wchar_t text[512] = {};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  512, nullptr);
    std::wstring message(text, length);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
    return ToUtf8(message);
}

class FrameworkErrorBox : public testing::TestWithParam<RaisedError> {};

}  // namespace

TEST_P(FrameworkErrorBox, ShowsTheSystemsMessageAndTheDialogStaysUsable) {
    const RaisedError& raised = GetParam();
    ConsoleOptions options;
    options.program = PROBE_EXE;
    options.title = L"Framework probe";
    ConsoleProcess probe(options);
    ASSERT_TRUE(probe.WaitUntilShown());
    probe.Press(raised.button);
    auto box = probe.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(ToUtf8(box->Text()), raised.text);
    EXPECT_EQ(ToUtf8(box->Caption()), "framework-probe");
    EXPECT_EQ(box->Owner(), probe.Window());
    EXPECT_EQ(box->Icon(), raised.icon) << ToString(box->Icon());
    EXPECT_EQ(box->IsTopmost(), raised.systemModal);
    EXPECT_TRUE(box->HasOnlyOkButton());
    box->Dismiss();

    probe.Press(IDC_COUNT);
    EXPECT_TRUE(WaitUntil([&] { return probe.ItemText(IDC_COUNTER) == L"1"; }));
    EXPECT_FALSE(probe.WaitForExit(std::chrono::milliseconds(100)));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, FrameworkErrorBox,
    testing::Values(
        RaisedError{"AccessDenied", IDC_RAISE_ACCESS_DENIED, SystemMessage(ERROR_ACCESS_DENIED), BoxIcon::Stop, false},
        RaisedError{"LastError", IDC_RAISE_LAST_ERROR, SystemMessage(ERROR_FILE_NOT_FOUND), BoxIcon::Stop, false},
        RaisedError{"NoMemory", IDC_RAISE_NO_MEMORY, SystemMessage(ERROR_NOT_ENOUGH_MEMORY), BoxIcon::Warning, true},
        RaisedError{"BadAlloc", IDC_RAISE_BAD_ALLOC, SystemMessage(ERROR_NOT_ENOUGH_MEMORY), BoxIcon::Warning, true},
        // Any other standard exception: its own text, UTF-8 as the program writes it.
        RaisedError{"StandardException", IDC_RAISE_STANDARD, "探针：索引 7 越界", BoxIcon::Stop, false},
        RaisedError{"StandardExceptionWithoutText", IDC_RAISE_WITHOUT_TEXT, SystemMessage(ERROR_INTERNAL_ERROR),
                    BoxIcon::Stop, false}),
    [](const testing::TestParamInfo<RaisedError>& p) { return std::string(p.param.name); });
