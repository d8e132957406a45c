// An error raised by a handler is caught once by the framework, reported in
// its error box owned by the dialog, and the dialog goes on working. When the
// C++ runtime must end the program, the box says what is known, then it ends.
#include "ConsoleProcess.h"
#include "Polling.h"
#include "SystemText.h"
#include "common/Utf8.h"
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

std::string SystemMessage(DWORD error) { return ToUtf8(SystemText(error)); }

ConsoleOptions ProbeOptions() {
    ConsoleOptions options;
    options.program = PROBE_EXE;
    options.title = L"Framework probe";
    return options;
}

class FrameworkErrorBox : public testing::TestWithParam<RaisedError> {};

}  // namespace

TEST_P(FrameworkErrorBox, ShowsTheSystemsMessageAndTheDialogStaysUsable) {
    const RaisedError& raised = GetParam();
    ConsoleProcess probe(ProbeOptions());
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
        // A shared helper's failure is told in the system's words, as the framework's own is.
        RaisedError{"HelperError", IDC_RAISE_HELPER_ERROR, SystemMessage(ERROR_PATH_NOT_FOUND), BoxIcon::Stop, false},
        RaisedError{"NoMemory", IDC_RAISE_NO_MEMORY, SystemMessage(ERROR_NOT_ENOUGH_MEMORY), BoxIcon::Warning, true},
        RaisedError{"BadAlloc", IDC_RAISE_BAD_ALLOC, SystemMessage(ERROR_NOT_ENOUGH_MEMORY), BoxIcon::Warning, true},
        // Any other standard exception: its own text, UTF-8 as the program writes it.
        RaisedError{"StandardException", IDC_RAISE_STANDARD, "探针：索引 7 越界", BoxIcon::Stop, false},
        RaisedError{"StandardExceptionWithoutText", IDC_RAISE_WITHOUT_TEXT, SystemMessage(ERROR_INTERNAL_ERROR),
                    BoxIcon::Stop, false}),
    [](const testing::TestParamInfo<RaisedError>& p) { return std::string(p.param.name); });

namespace {

struct Termination {
    const char* name;
    int button;
    std::string detail;  // what the box says after its lead sentence, UTF-8
};

void PrintTo(const Termination& value, std::ostream* out) { *out << value.name; }

class FrameworkTermination : public testing::TestWithParam<Termination> {};

}  // namespace

TEST_P(FrameworkTermination, ShowsWhatIsKnownInTheErrorBoxThenEnds) {
    const Termination& termination = GetParam();
    ConsoleProcess probe(ProbeOptions());
    ASSERT_TRUE(probe.WaitUntilShown());
    probe.Press(termination.button);
    auto box = probe.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(ToUtf8(box->Text()), "程序遇到无法处理的错误，即将退出。\n\n" + termination.detail);
    EXPECT_EQ(ToUtf8(box->Caption()), "framework-probe");
    EXPECT_EQ(box->Owner(), probe.Window());
    EXPECT_EQ(box->Icon(), BoxIcon::Stop) << ToString(box->Icon());
    EXPECT_TRUE(box->HasOnlyOkButton());
    // The process is still there while the box is up: the box is not an afterthought.
    EXPECT_FALSE(probe.WaitForExit(std::chrono::milliseconds(100)));
    box->Dismiss();
    ASSERT_TRUE(probe.WaitForExit());
    EXPECT_EQ(probe.ExitCode(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCause, FrameworkTermination,
    testing::Values(Termination{"OutOfRange", IDC_TERMINATE_OUT_OF_RANGE,
                                "vector::_M_range_check: __n (which is 1) >= this->size() (which is 0)"},
                    Termination{"Win32Error", IDC_TERMINATE_WIN32_ERROR, SystemMessage(ERROR_ACCESS_DENIED)},
                    Termination{"NoException", IDC_TERMINATE_NO_EXCEPTION, "没有正在处理的异常。"},
                    Termination{"EscapesTheHandler", IDC_ESCAPE_HANDLER, "未知类型的异常。"}),
    [](const testing::TestParamInfo<Termination>& p) { return std::string(p.param.name); });
