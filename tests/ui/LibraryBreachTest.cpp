// A library that returns, but leaves its caller damaged: registers, flags or
// the stack pointer changed, the heap written past, its own window messages,
// a quit request, itself unloaded. The console puts back what it can and
// says what happened, at that call.
#include "ConsoleProcess.h"
#include "TestPaths.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The console's own framework box (not one of the library's), its text checked for each fragment.
std::string ExpectConsoleBox(ConsoleProcess& console, const std::vector<std::string>& fragments) {
    auto box = console.WaitForMessageBox();
    if (!box) {
        ADD_FAILURE() << "no box";
        return {};
    }
    std::string text = ToUtf8(box->Text());
    EXPECT_EQ(ToUtf8(box->Caption()), "TessavoMFCDemo") << text;
    EXPECT_EQ(box->Owner(), console.Window()) << text;
    EXPECT_EQ(box->Icon(), BoxIcon::Warning) << ToString(box->Icon());
    for (const std::string& fragment : fragments) EXPECT_NE(text.find(fragment), std::string::npos) << text;
    box->Dismiss();
    return text;
}

// What the library leaves changed as it returns, and the line that must name it.
struct StateCase {
    const char* name;
    const wchar_t* leave;
    std::string line;
};

void PrintTo(const StateCase& value, std::ostream* out) { *out << value.name; }

class CallerStateLeftChanged : public testing::TestWithParam<StateCase> {};

}  // namespace

TEST_P(CallerStateLeftChanged, IsPutBackAndNamedAndTheOutcomeStillShown) {
    const StateCase& param = GetParam();
    ConsoleProcess console(StandInOptions(std::wstring(L"Brimlok_EncFile leave ") + param.leave +
                                          L"\nBrimlok_EncFile report-state\nBrimlok_EncFile empty\n"));
    ASSERT_TRUE(console.WaitUntilShown());
    console.SetItemText(IDC_PATH, L"C:\\a.txt");
    console.Press(IDC_ENCRYPT);
    std::string text = ExpectConsoleBox(console, {param.line});
    // Only that: no fault, no damage claimed.
    EXPECT_EQ(text.find("异常"), std::string::npos) << text;
    EXPECT_EQ(text.find("损坏"), std::string::npos) << text;
    EXPECT_TRUE(console.WaitForStatus(L"加密成功"));

    // The next call finds the state as the console's start left it.
    console.Press(IDC_ENCRYPT);
    auto state = console.WaitForMessageBox();
    ASSERT_TRUE(state);
    EXPECT_EQ(ToUtf8(state->Text()), "BrimlokStandIn state: DF=0 MXCSR=0x1F80 x87=0x037F");
    state->Dismiss();
    console.SetItemText(IDC_STATUS, L"");
    console.Press(IDC_ENCRYPT);
    EXPECT_TRUE(console.WaitForStatus(L"加密成功"));
    console.ExpectNoMessageBox();
    EXPECT_FALSE(console.WaitForExit(std::chrono::milliseconds(200)));
}

INSTANTIATE_TEST_SUITE_P(
    EachPartOfTheCallersState, CallerStateLeftChanged,
    testing::Values(
        StateCase{"DirectionFlag", L"direction-flag", "Brimlok_EncFile 返回时改动了方向标志（DF）：0 → 1，已恢复。"},
        StateCase{"Mxcsr", L"mxcsr", "Brimlok_EncFile 返回时改动了 MXCSR（浮点控制寄存器）：0x1F80 → 0x0F80，已恢复。"},
        StateCase{"X87ControlWord", L"x87", "Brimlok_EncFile 返回时改动了 x87 控制字：0x037F → 0x007F，已恢复。"},
        StateCase{"StackPointer", L"stack", "Brimlok_EncFile 返回时栈指针偏移了 +8 字节：调用约定不符"},
        StateCase{"CalleeSavedRegister", L"rbx", "Brimlok_EncFile 返回时改动了被调用者保存的寄存器 RBX，已恢复。"}),
    [](const testing::TestParamInfo<StateCase>& p) { return std::string(p.param.name); });

// At start the next call is the junction's: it must be made, with its outcome shown.
TEST(CallerStateLeftChanged, AtStartTheDirectionFlagIsPutBackBeforeTheJunctionCall) {
    ConsoleProcess console(StandInOptions(L"Brimlok_CreateSafeBox leave direction-flag\n"));
    ExpectConsoleBox(console, {"Brimlok_CreateSafeBox 返回时改动了方向标志（DF）"});
    ASSERT_TRUE(console.WaitUntilShown());
    EXPECT_TRUE(console.WaitForStatus(L"加密区链接成功"));
    EXPECT_EQ(console.CallsTo(L"Brimlok_CreateJunction"), 1u);
    console.ExpectNoMessageBox();
}

namespace {

struct HeapCase {
    const char* name;
    std::wstring script;
    int button;  // 0: at start
    std::string entryPoint;
    // Whether the library's next call still works on what is left of the heap;
    // when not, its fault is caught like any other.
    bool nextCallWorks = true;
};

void PrintTo(const HeapCase& value, std::ostream* out) { *out << value.name; }

class HeapDamage : public testing::TestWithParam<HeapCase> {};

}  // namespace

TEST_P(HeapDamage, IsNamedAtTheCallThatDidIt) {
    const HeapCase& param = GetParam();
    ConsoleProcess console(StandInOptions(param.script));
    if (param.button != 0) {
        ASSERT_TRUE(console.WaitUntilShown());
        console.SetItemText(IDC_PATH, L"C:\\a.txt");
        console.Press(param.button);
    }
    std::string text = ExpectConsoleBox(console, {param.entryPoint + " 调用后，进程的堆已损坏", "重新启动调试工具"});
    // Named at that call: the box is the first thing after it, not a death later.
    EXPECT_EQ(text.rfind(param.entryPoint, 0), 0u) << text;
    EXPECT_FALSE(console.WaitForExit(std::chrono::milliseconds(500)));
    ASSERT_TRUE(console.WaitUntilShown());
    console.SetItemText(IDC_STATUS, L"");
    console.Press(IDC_ENCRYPT);
    if (param.nextCallWorks) {
        EXPECT_TRUE(console.WaitForStatus(L"加密成功"));
    } else {
        ExpectConsoleBox(console, {"Brimlok_EncFile 中发生异常"});
    }
    console.ExpectNoMessageBox();
    EXPECT_FALSE(console.WaitForExit(std::chrono::milliseconds(200)));
}

INSTANTIATE_TEST_SUITE_P(
    PastAHeapBlock, HeapDamage,
    testing::Values(HeapCase{"FreedAfterWriting4096Past", L"Brimlok_EncFile heap-overrun-freed 4096\n", IDC_ENCRYPT,
                             "Brimlok_EncFile", false},
                    HeapCase{"KeptAfterWriting64Past", L"Brimlok_DecFile heap-overrun-kept 64\n", IDC_DECRYPT,
                             "Brimlok_DecFile"},
                    HeapCase{"AtStart", L"Brimlok_CreateSafeBox heap-overrun-kept 64\n", 0, "Brimlok_CreateSafeBox"}),
    [](const testing::TestParamInfo<HeapCase>& p) { return std::string(p.param.name); });

namespace {

// A write just before the start of a buffer the library was handed: it lands
// on the sentinels there, and nothing faults.
struct SentinelCase {
    const char* name;
    std::wstring script;
    int button;
    std::string line;
};

void PrintTo(const SentinelCase& value, std::ostream* out) { *out << value.name; }

class SentinelsWrittenOver : public testing::TestWithParam<SentinelCase> {};

}  // namespace

TEST_P(SentinelsWrittenOver, AreNamedAndWhatTheBufferHoldsIsNoOutcome) {
    const SentinelCase& param = GetParam();
    ConsoleProcess console(StandInOptions(param.script));
    ASSERT_TRUE(console.WaitUntilShown());
    console.SetItemText(IDC_PATH, L"C:\\a.txt");
    console.SetItemText(IDC_STATUS, L"");
    console.Press(param.button);
    std::string text = ExpectConsoleBox(console, {param.line, "重新启动调试工具"});
    EXPECT_EQ(text.find("异常"), std::string::npos) << text;
    // The empty text the library left in the buffer is not taken for its success.
    console.ExpectNoMessageBox();
    EXPECT_EQ(console.ItemText(IDC_STATUS), L"");
    console.Press(IDC_ENCRYPT);
    EXPECT_TRUE(console.WaitForStatus(L"加密成功"));
    EXPECT_FALSE(console.WaitForExit(std::chrono::milliseconds(200)));
}

INSTANTIATE_TEST_SUITE_P(
    BeforeTheStart, SentinelsWrittenOver,
    testing::Values(SentinelCase{"ErrorText", L"Brimlok_EncFile underrun 8\nBrimlok_EncFile empty\n", IDC_ENCRYPT,
                                 "Brimlok_EncFile 写到了错误文本缓冲区的开头之前（容量 1024 个字符）。"},
                    // A whole number of pages: a page of sentinels before it.
                    SentinelCase{"RootPathList", L"Brimlok_GetRootPathList underrun 4096\n", IDOK,
                                 "Brimlok_GetRootPathList 写到了根路径列表缓冲区的开头之前（容量 102400 字节）。"}),
    [](const testing::TestParamInfo<SentinelCase>& p) { return std::string(p.param.name); });

TEST(LibraryWindowMessages, ACommandPressedWhileTheLibrarysOwnBoxIsOpenIsNotCarriedOut) {
    ConsoleProcess console(StandInOptions(L"Brimlok_EncFile message-box 库自己的消息框\nBrimlok_EncFile empty\n"));
    ASSERT_TRUE(console.WaitUntilShown());
    console.SetItemText(IDC_PATH, L"C:\\a.txt");
    console.Press(IDC_ENCRYPT);
    auto own = console.WaitForMessageBox();
    ASSERT_TRUE(own);
    ASSERT_EQ(ToUtf8(own->Caption()), "BrimlokStandIn");
    // The library's box dispatches what reaches the console meanwhile.
    console.Press(IDC_DELETE_AREA);
    console.Press(IDC_DECRYPT);
    // Posted messages: give the library's box loop the moment it needs to dispatch them.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    own->Dismiss();

    ExpectConsoleBox(console, {"Brimlok_EncFile 运行期间处理了调试工具的窗口消息", "“删除加密区”、“解密”未执行"});
    EXPECT_TRUE(console.WaitForStatus(L"加密成功"));
    EXPECT_EQ(console.CallsTo(L"Brimlok_DeleteSafebox"), 0u);
    EXPECT_EQ(console.CallsTo(L"Brimlok_DecFile"), 0u);
    EXPECT_EQ(console.CallsTo(L"Brimlok_EncFile"), 1u);

    // Between calls every command works as before.
    console.Press(IDC_DELETE_AREA);
    EXPECT_TRUE(console.WaitForStatus(L"删除加密区成功"));
    console.ExpectNoMessageBox();
}

TEST(LibraryWindowMessages, AQuitRequestIsTakenAndReportedAndTheFailureTextStillShown) {
    ConsoleProcess console(StandInOptions(L"Brimlok_EncFile quit-fail 库拒绝了加密\nBrimlok_EncFile empty\n"));
    ASSERT_TRUE(console.WaitUntilShown());
    console.SetItemText(IDC_PATH, L"C:\\a.txt");
    console.Press(IDC_ENCRYPT);
    ExpectConsoleBox(console, {"Brimlok_EncFile 在调用期间请求结束程序（WM_QUIT，退出代码 0）"});
    auto failure = console.WaitForMessageBox();
    ASSERT_TRUE(failure);
    EXPECT_EQ(ToUtf8(failure->Text()), "库拒绝了加密");
    failure->Dismiss();
    EXPECT_FALSE(console.WaitForExit(std::chrono::milliseconds(300)));
    console.Press(IDC_ENCRYPT);
    EXPECT_TRUE(console.WaitForStatus(L"加密成功"));
    console.ExpectNoMessageBox();
}

TEST(LibraryUnloadsItself, IsNamedAfterTheCallAndLaterPressesSayItIsGone) {
    ConsoleProcess console(StandInOptions(L"Brimlok_EncFile leave unload\n"));
    ASSERT_TRUE(console.WaitUntilShown());
    console.SetItemText(IDC_PATH, L"C:\\a.txt");
    console.Press(IDC_ENCRYPT);
    ExpectConsoleBox(console, {"Brimlok.dll 在 Brimlok_EncFile 调用期间卸载了自己（FreeLibrary）"});
    EXPECT_TRUE(console.WaitForStatus(L"加密成功"));
    console.Press(IDC_DECRYPT);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(ToUtf8(box->Text()), "Brimlok.dll已在调用期间卸载了自己，不再加载，无法调用 Brimlok_DecFile");
    box->Dismiss();
    EXPECT_EQ(console.CallsTo(L"Brimlok_DecFile"), 0u);
    EXPECT_FALSE(console.WaitForExit(std::chrono::milliseconds(200)));
}
