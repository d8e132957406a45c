// A broken library build must never bring the console down.
#include "ConsoleProcess.h"
#include "TestPaths.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A console button (`id`, pressed through console.Press) and the entry point its press would call,
// which the box must name.
struct Button {
    const char* name;
    int id;
    const char* entryPoint;
};

// Test names and failure messages show the case by its name.
void PrintTo(const Button& value, std::ostream* out) { *out << value.name; }

// The fixture only binds the parameter type.
class PressWithoutLibrary : public testing::TestWithParam<Button> {};

}  // namespace

// No library is provided, so the load-failure box comes first. It must be dismissed before the
// window shows and the button can be pressed.
TEST_P(PressWithoutLibrary, SaysTheLibraryIsNotLoadedAndStaysOpen) {
    ConsoleProcess console;
    auto loadFailure = console.WaitForMessageBox();
    ASSERT_TRUE(loadFailure);
    loadFailure->Dismiss();
    ASSERT_TRUE(console.WaitUntilShown());
    // The press must not crash or exit: it must give a warning that names the entry point.
    console.Press(GetParam().id);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(ToUtf8(box->Text()), std::string("Brimlok.dll未加载，无法调用 ") + GetParam().entryPoint);
    EXPECT_EQ(box->Icon(), BoxIcon::Warning) << ToString(box->Icon());
    box->Dismiss();
    EXPECT_TRUE(IsWindowVisible(console.Window()));
    // false means the process was still running after 200 ms.
    EXPECT_FALSE(console.WaitForExit(std::chrono::milliseconds(200)));
}

// One instance per button. IDOK is the button whose press calls Brimlok_GetRootPathList.
INSTANTIATE_TEST_SUITE_P(EveryCommand, PressWithoutLibrary,
                         testing::Values(Button{"Encrypt", IDC_ENCRYPT, "Brimlok_EncFile"},
                                         Button{"Decrypt", IDC_DECRYPT, "Brimlok_DecFile"},
                                         Button{"VisitLink", IDC_VISIT_LINK, "Brimlok_CreateVisitJunctionDirectory"},
                                         Button{"DeleteArea", IDC_DELETE_AREA, "Brimlok_DeleteSafebox"},
                                         Button{"RootPathList", IDOK, "Brimlok_GetRootPathList"}),
                         [](const testing::TestParamInfo<Button>& p) { return std::string(p.param.name); });

TEST(MisbehavingLibrary, AMissingEntryPointIsNamedAndTheOthersStillWork) {
    ConsoleOptions options;
    options.library = testpaths::kStandInMissingEncFileDll;
    ConsoleProcess console(options);
    ASSERT_TRUE(console.WaitUntilShown());
    // The field is read before the entry point is looked up: a path too long is refused first, and alone.
    console.SetItemText(IDC_PATH, L"C:\\" + std::wstring(300, L'a'));
    console.Press(IDC_ENCRYPT);
    auto refusal = console.WaitForMessageBox();
    ASSERT_TRUE(refusal);
    // Only the number 259 is checked, not the rest of the wording.
    EXPECT_NE(refusal->Text().find(L"259"), std::wstring::npos) << ToUtf8(refusal->Text());
    refusal->Dismiss();
    // Only one box may appear: the missing entry point must not be reported as well.
    console.ExpectNoMessageBox();

    // A short path gets past the length check, so the press reaches the entry-point lookup.
    console.SetItemText(IDC_PATH, L"C:\\a.txt");
    console.Press(IDC_ENCRYPT);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    // The exact text names the entry point that could not be found.
    EXPECT_EQ(ToUtf8(box->Text()), "Brimlok.dll中找不到入口点 Brimlok_EncFile");
    box->Dismiss();
    // Decrypt still works after the lookup failed for Encrypt.
    console.Press(IDC_DECRYPT);
    EXPECT_TRUE(console.WaitForStatus(L"解密成功"));
    console.ExpectNoMessageBox();
}

namespace {

// A fault inside one library call: the script, where it happens, and what the box must name.
struct FaultCase {
    const char* name;
    std::wstring script;
    int button;  // 0: the fault is in a start-up call
    const char* entryPoint;
    // Exception name and code, plus the address or buffer details the box must contain.
    std::vector<std::string> named;  // fragments the box text holds, besides the entry point
    // False only in the throw cases. There no "位置：Brimlok.dll+0x" line is required.
    bool inLibraryCode = true;       // the faulting address lies in Brimlok.dll
    // The status the console reaches when both start-up calls complete. The junction cases set
    // "创建加密区成功" because their fault is in the junction call.
    const char* statusAfter = "加密区链接成功";
};

void PrintTo(const FaultCase& value, std::ostream* out) { *out << value.name; }

class FaultInLibraryCall : public testing::TestWithParam<FaultCase> {};

// Every fault box must end with this line.
constexpr char kDamagedLine[] = "Brimlok.dll 现在可能处于损坏状态，最安全的做法是重新启动调试工具。";

// Checks one fault box in full and dismisses it, so the caller can go on with the console.
void ExpectFaultBox(ConsoleProcess& console, const FaultCase& param) {
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box) << "no box for the fault";
    std::string text = ToUtf8(box->Text());
    // rfind with position 0 can only match at index 0, so this tests that the text starts with
    // "<entry point> 中发生异常：".
    EXPECT_EQ(text.rfind(std::string(param.entryPoint) + " 中发生异常：", 0), 0u) << text;
    for (const std::string& fragment : param.named) EXPECT_NE(text.find(fragment), std::string::npos) << text;
    // Only faults inside the library's own code must give their position as an offset into
    // Brimlok.dll.
    if (param.inLibraryCode) {
        EXPECT_NE(text.find("位置：Brimlok.dll+0x"), std::string::npos) << text;
    }
    // Compares the tail of the text with kDamagedLine, so the damage warning must be the final
    // line.
    EXPECT_EQ(text.substr(text.size() - std::string(kDamagedLine).size()), kDamagedLine) << text;
    EXPECT_EQ(ToUtf8(box->Caption()), "TessavoMFCDemo");
    EXPECT_EQ(box->Owner(), console.Window());
    EXPECT_EQ(box->Icon(), BoxIcon::Warning) << ToString(box->Icon());
    EXPECT_TRUE(box->HasOnlyOkButton());
    ASSERT_TRUE(box->Dismiss());
}

}  // namespace

TEST_P(FaultInLibraryCall, IsNamedInOneBoxAndTheConsoleGoesOn) {
    const FaultCase& param = GetParam();
    ConsoleOptions options;
    options.library = testpaths::kStandInDll;
    options.script = param.script;
    ConsoleProcess console(options);
    // With button 0 the fault is in a start-up call, so its box comes before the window is shown.
    // Otherwise the window is awaited, a short path is set, and the button is pressed.
    if (param.button == 0) {
        ExpectFaultBox(console, param);
        ASSERT_TRUE(console.WaitUntilShown());
    } else {
        ASSERT_TRUE(console.WaitUntilShown());
        // A path of this length passes the 259-character check, so the press reaches the library
        // call.
        console.SetItemText(IDC_PATH, L"C:\\a.txt");
        console.Press(param.button);
        ExpectFaultBox(console, param);
    }
    // Only the report: nothing the library left in its buffers comes as an outcome.
    EXPECT_FALSE(console.WaitForMessageBox(std::chrono::milliseconds(500)));
    // After a start-up fault, the status still shows the start-up outcome.
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), param.statusAfter);
    EXPECT_FALSE(console.WaitForExit(std::chrono::milliseconds(200)));

    // The library is still called after the fault, and Encrypt reports success.
    console.Press(IDC_ENCRYPT);
    EXPECT_TRUE(console.WaitForStatus(L"加密成功"));
    console.ExpectNoMessageBox();
}

// The error-text buffer holds 1024 characters and the root path list buffer 102400 bytes. Overruns
// of 1, 64, 200 and 5000 and underruns of 1100 and 4097 must each be named against the right
// buffer. The junction cases give inLibraryCode before statusAfter because the aggregate fields
// are filled in order.
INSTANTIATE_TEST_SUITE_P(
    EveryModeAndEntryPoint, FaultInLibraryCall,
    testing::Values(FaultCase{"AreaCreationWritesABadAddress",
                              L"Brimlok_CreateSafeBox crash-write\n",
                              0,
                              "Brimlok_CreateSafeBox",
                              {"访问冲突 0xC0000005", "写入地址 0x000000000000BAD8 时出错。"}},
                    FaultCase{"AreaCreationOverflowsTheStack",
                              L"Brimlok_CreateSafeBox overflow-stack\n",
                              0,
                              "Brimlok_CreateSafeBox",
                              {"栈溢出 0xC00000FD"}},
                    FaultCase{"JunctionWrites200PastTheErrorText",
                              L"Brimlok_CreateJunction overrun 200\n",
                              0,
                              "Brimlok_CreateJunction",
                              {"访问冲突 0xC0000005", "写出了错误文本缓冲区的末尾（容量 1024 个字符）。"},
                              true,
                              "创建加密区成功"},
                    FaultCase{"JunctionThrows",
                              L"Brimlok_CreateJunction throw\n",
                              0,
                              "Brimlok_CreateJunction",
                              {"C++ 异常（GCC） 0x20474343"},
                              false,
                              "创建加密区成功"},
                    FaultCase{"EncryptReadsABadAddress",
                              L"Brimlok_EncFile crash-read\nBrimlok_EncFile empty\n",
                              IDC_ENCRYPT,
                              "Brimlok_EncFile",
                              {"访问冲突 0xC0000005", "读取地址 0x000000000000BAD0 时出错。"}},
                    FaultCase{"EncryptWritesThroughNull",
                              L"Brimlok_EncFile crash\nBrimlok_EncFile empty\n",
                              IDC_ENCRYPT,
                              "Brimlok_EncFile",
                              {"访问冲突 0xC0000005", "写入地址 0x0000000000000000 时出错。"}},
                    FaultCase{"EncryptWritesOnePastTheErrorText",
                              L"Brimlok_EncFile overrun 1\nBrimlok_EncFile empty\n",
                              IDC_ENCRYPT,
                              "Brimlok_EncFile",
                              {"写入地址 0x", "写出了错误文本缓冲区的末尾（容量 1024 个字符）。"}},
                    FaultCase{"DecryptWrites5000PastTheErrorText",
                              L"Brimlok_DecFile overrun 5000\n",
                              IDC_DECRYPT,
                              "Brimlok_DecFile",
                              {"访问冲突 0xC0000005", "写出了错误文本缓冲区的末尾（容量 1024 个字符）。"}},
                    FaultCase{"DecryptThrows",
                              L"Brimlok_DecFile throw\n",
                              IDC_DECRYPT,
                              "Brimlok_DecFile",
                              {"C++ 异常（GCC） 0x20474343"},
                              false},
                    FaultCase{"DecryptDividesByZero",
                              L"Brimlok_DecFile divide-by-zero\n",
                              IDC_DECRYPT,
                              "Brimlok_DecFile",
                              {"整数除以零 0xC0000094"}},
                    FaultCase{"VisitLinkOverflowsTheStack",
                              L"Brimlok_CreateVisitJunctionDirectory overflow-stack\n",
                              IDC_VISIT_LINK,
                              "Brimlok_CreateVisitJunctionDirectory",
                              {"栈溢出 0xC00000FD"}},
                    FaultCase{"VisitLinkHitsABreakpoint",
                              L"Brimlok_CreateVisitJunctionDirectory breakpoint\n",
                              IDC_VISIT_LINK,
                              "Brimlok_CreateVisitJunctionDirectory",
                              {"断点 0x80000003"}},
                    FaultCase{"DeleteAreaHitsABreakpoint",
                              L"Brimlok_DeleteSafebox breakpoint\n",
                              IDC_DELETE_AREA,
                              "Brimlok_DeleteSafebox",
                              {"断点 0x80000003"}},
                    FaultCase{"DeleteAreaWritesABadAddress",
                              L"Brimlok_DeleteSafebox crash-write\n",
                              IDC_DELETE_AREA,
                              "Brimlok_DeleteSafebox",
                              {"访问冲突 0xC0000005", "写入地址 0x000000000000BAD8 时出错。"}},
                    FaultCase{"RootPathListWritesOnePastTheBuffer",
                              L"Brimlok_GetRootPathList overrun 1\n",
                              IDOK,
                              "Brimlok_GetRootPathList",
                              {"访问冲突 0xC0000005", "写出了根路径列表缓冲区的末尾（容量 102400 字节）。"}},
                    FaultCase{"RootPathListWrites64PastTheBuffer",
                              L"Brimlok_GetRootPathList overrun 64\n",
                              IDOK,
                              "Brimlok_GetRootPathList",
                              {"写出了根路径列表缓冲区的末尾（容量 102400 字节）。"}},
                    // Past the sentinels before it, into the inaccessible page below them.
                    FaultCase{"RootPathListWritesFarBeforeTheBuffer",
                              L"Brimlok_GetRootPathList underrun 4097\n",
                              IDOK,
                              "Brimlok_GetRootPathList",
                              {"访问冲突 0xC0000005", "写到了根路径列表缓冲区的开头之前（容量 102400 字节）。"}},
                    FaultCase{"DecryptWritesFarBeforeTheErrorText",
                              L"Brimlok_DecFile underrun 1100\n",
                              IDC_DECRYPT,
                              "Brimlok_DecFile",
                              {"访问冲突 0xC0000005", "写到了错误文本缓冲区的开头之前（容量 1024 个字符）。"}},
                    FaultCase{"RootPathListDividesByZero",
                              L"Brimlok_GetRootPathList divide-by-zero\n",
                              IDOK,
                              "Brimlok_GetRootPathList",
                              {"整数除以零 0xC0000094"}},
                    FaultCase{"RootPathListThrows",
                              L"Brimlok_GetRootPathList throw\n",
                              IDOK,
                              "Brimlok_GetRootPathList",
                              {"C++ 异常（GCC） 0x20474343"},
                              false}),
    [](const testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

// The guard page comes back after each overflow, so the next one is caught too.
TEST(FaultInLibraryCall, EveryStackOverflowIsCaughtNotOnlyTheFirst) {
    ConsoleOptions options;
    options.library = testpaths::kStandInDll;
    // A single script line is enough here, because all three presses below must each end in a
    // stack overflow.
    options.script = L"Brimlok_DeleteSafebox overflow-stack\n";
    ConsoleProcess console(options);
    ASSERT_TRUE(console.WaitUntilShown());
    // Three presses: the second and third show that the overflow is still caught after the first
    // one.
    for (int press = 0; press < 3; ++press) {
        console.Press(IDC_DELETE_AREA);
        auto box = console.WaitForMessageBox();
        ASSERT_TRUE(box) << "press " << press;
        std::string text = ToUtf8(box->Text());
        EXPECT_NE(text.find("栈溢出 0xC00000FD"), std::string::npos) << text;
        // No box may contain the 下一次栈溢出 wording.
        EXPECT_EQ(text.find("下一次栈溢出"), std::string::npos) << text;
        ASSERT_TRUE(box->Dismiss());
    }
    // After three overflows, the console must still be running.
    EXPECT_FALSE(console.WaitForExit(std::chrono::milliseconds(200)));
}
