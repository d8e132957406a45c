// A fault outside any guarded call cannot be survived: it is named in one last
// box, and then the console ends with the exception's code.
#include "ConsoleProcess.h"
#include "TestPaths.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kAccessViolation = 0xC0000005;

struct UnguardedFaultCase {
    const char* name;
    std::wstring script;
    // The button whose call sets the fault up; 0: the start-up calls do.
    int button;
    // The status line once that call has returned, as after any success.
    std::wstring status;
    // Where the fault happens: on the console's own thread, or on one the library started.
    bool onConsoleThread;
    // The library's function that called the faulting one, as the frame below names it.
    std::string caller;
};

void PrintTo(const UnguardedFaultCase& value, std::ostream* out) { *out << value.name; }

std::vector<std::string> Lines(const std::wstring& text) {
    std::vector<std::string> lines;
    std::istringstream stream(ToUtf8(text));
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class UnguardedFault : public testing::TestWithParam<UnguardedFaultCase> {};

}  // namespace

TEST_P(UnguardedFault, IsNamedInOneBoxThenTheConsoleEndsWithItsCode) {
    const UnguardedFaultCase& param = GetParam();
    ConsoleOptions options;
    options.library = testpaths::kStandInLinesDll;
    options.script = param.script;
    ConsoleProcess console(options);
    ASSERT_TRUE(console.WaitUntilShown());
    DWORD consoleThread = GetWindowThreadProcessId(console.Window(), nullptr);
    if (param.button != 0) console.Press(param.button);
    EXPECT_TRUE(console.WaitForStatus(param.status)) << ToUtf8(console.ItemText(IDC_STATUS));

    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    std::vector<std::string> lines = Lines(box->Text());
    ASSERT_EQ(lines.size(), 7u) << ToUtf8(box->Text());
    EXPECT_EQ(lines[0], "在对 Brimlok.dll 的调用之外发生了异常，调试工具无法从中恢复，关闭此框后将退出。");
    std::string consoleThreadLine = "线程：" + std::to_string(consoleThread) + "（调试工具的界面线程）";
    if (param.onConsoleThread) {
        EXPECT_EQ(lines[1], consoleThreadLine);
    } else {
        EXPECT_NE(lines[1], consoleThreadLine);
        EXPECT_TRUE(StartsWith(lines[1], "线程：")) << lines[1];
        EXPECT_NE(lines[1].find("（另一个线程，起始于 Brimlok.dll+0x"), std::string::npos) << lines[1];
    }
    EXPECT_EQ(lines[2], "异常：访问冲突 0xC0000005");
    // Where, in the same terms as a fault inside a call: function and line, and the frame below.
    EXPECT_TRUE(StartsWith(lines[3], "位置：WriteBadAddress+0x")) << lines[3];
    EXPECT_NE(lines[3].find("(Faults.cpp:"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[4], "调用栈：");
    EXPECT_TRUE(StartsWith(lines[5], "    " + param.caller + "+0x")) << lines[5];
    EXPECT_NE(lines[5].find("(OutsideCallFaults.cpp:"), std::string::npos) << lines[5];
    EXPECT_EQ(lines[6], "写入地址 0x000000000000BAD8 时出错。");
    EXPECT_EQ(ToUtf8(box->Caption()), "TessavoMFCDemo");
    EXPECT_EQ(box->Icon(), BoxIcon::Warning) << ToString(box->Icon());
    EXPECT_TRUE(box->HasOnlyOkButton());
    EXPECT_EQ(box->Owner(), console.Window());

    // Only once the box is read does the console end, and with the exception's code.
    EXPECT_FALSE(console.WaitForExit(std::chrono::milliseconds(300)));
    box->Dismiss();
    ASSERT_TRUE(console.WaitForExit());
    EXPECT_EQ(console.ExitCode(), kAccessViolation);
}

INSTANTIATE_TEST_SUITE_P(
    Places, UnguardedFault,
    testing::Values(UnguardedFaultCase{"ThreadStartedByAButtonsCall", L"Brimlok_EncFile crash-on-thread\n", IDC_ENCRYPT,
                                       L"加密成功", false, "CrashLater"},
                    UnguardedFaultCase{"ThreadStartedAtStartUp", L"Brimlok_CreateSafeBox crash-on-thread\n", 0,
                                       L"加密区链接成功", false, "CrashLater"},
                    UnguardedFaultCase{"WindowProcedureTheLibraryInstalled",
                                       L"Brimlok_DecFile crash-in-window-procedure\n", IDC_DECRYPT, L"解密成功", true,
                                       "CrashingProcedure"}),
    [](const testing::TestParamInfo<UnguardedFaultCase>& p) { return std::string(p.param.name); });
