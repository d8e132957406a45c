// A Brimlok.dll that is there but does not load: the box keeps its one line for
// every load failure and says below it why this one failed.
#include "ConsoleProcess.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "common/SystemMessage.h"
#include "common/TempFolder.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every case expects the box text to begin with this line. StartUpTest expects the same words as
// the whole text when Brimlok.dll is absent.
constexpr wchar_t kFirstLine[] = L"加载Brimlok.dll失败，请选择编译环境Debug非debug_lib";
// This is the closing sentence of both missing-dependency cases. It is appended after a newline to
// the meaning line.
constexpr wchar_t kSearchedFolders[] =
    L"依赖的 DLL 只在调试工具所在的文件夹和系统文件夹中查找，不在当前文件夹和 PATH 中查找。";

// One way a present Brimlok.dll can fail to load. If `library` is empty, `bytes` is written to a
// temporary Brimlok.dll and that file is used instead.
struct LoadFailureCase {
    const char* name;
    // A built file given as Brimlok.dll; when empty, a file of these bytes is.
    std::wstring library;
    std::string bytes;
    // These (source path, file name) pairs go unchanged into ConsoleOptions::files.
    // MissingDependencyOfADependency uses them to put IMPORTS_ABSENT_DLL beside the console under
    // the name BrimlokHelper.dll.
    std::vector<std::pair<std::wstring, std::wstring>> files;
    // The loader's error; 0 when the file loads and the console refuses it.
    DWORD error;
    // The last line of the expected box text, after the file line.
    std::wstring meaning;
};

// gtest calls this to print a parameter, so a failure shows the case's name instead of the case's
// bytes or paths.
void PrintTo(const LoadFailureCase& value, std::ostream* out) { *out << value.name; }

// Builds the middle line of the box. For error 0 it returns nothing, so the expected text goes
// straight from the first line to the file line.
std::wstring SystemLine(DWORD error) {
    if (error == 0) return {};
    std::wstring code = L"错误 " + std::to_wstring(error);
    // When SystemMessage gives no text, only the code is shown. For example, error 5 then gives
    // "\n系统的原因：错误 5".
    std::optional<std::wstring> message = SystemMessage(error);
    // The file's name in place of the system text's insert.
    if (message && message->find(L"%1") != std::wstring::npos)
        message->replace(message->find(L"%1"), 2, L"Brimlok.dll");
    // With system text, the code follows in full-width brackets, as in "<text>（错误 5）".
    return L"\n系统的原因：" + (message ? *message + L"（" + code + L"）" : code);
}

// The fixture only binds the parameter type; all setup is in the test body.
class LoadFailure : public testing::TestWithParam<LoadFailureCase> {};

}  // namespace

// The expected text is built from four parts: kFirstLine, then SystemLine(param.error), then
// "\n文件：" with the Brimlok.dll path inside console.Folder(), then a newline and param.meaning. The
// file line names the copy in the console's own folder, not the file this test wrote into
// `source`.
TEST_P(LoadFailure, FirstLineAsAlwaysThenTheReasonAndWhatItMeans) {
    const LoadFailureCase& param = GetParam();
    TempFolder source;
    ConsoleOptions options;
    // `source` is declared before `console`, so it is destroyed after it. The written file
    // therefore outlives the console that loads it.
    options.library = param.library.empty() ? WriteFileBytes(source.File(L"Brimlok.dll"), param.bytes) : param.library;
    options.files = param.files;
    ConsoleProcess console(options);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    std::wstring expected = kFirstLine + SystemLine(param.error) + L"\n文件：" + console.Folder().File(L"Brimlok.dll") +
                            L"\n" + param.meaning;
    // Box and expectation are compared in full, so any extra or missing line fails the case.
    EXPECT_EQ(ToUtf8(box->Text()), ToUtf8(expected));
    EXPECT_EQ(ToUtf8(box->Caption()), "TessavoMFCDemo");
    EXPECT_EQ(box->Icon(), BoxIcon::Warning) << ToString(box->Icon());
    EXPECT_TRUE(box->HasOnlyOkButton());
    EXPECT_EQ(box->Owner(), console.Window());
    // The load-failure box comes before the window is shown, so it must be dismissed before
    // WaitUntilShown can succeed.
    ASSERT_TRUE(box->Dismiss());
    // As after any load failure: the console stays, with no library and nothing called.
    ASSERT_TRUE(console.WaitUntilShown());
    // The status control keeps "Static". StartUpTest's BothFail case also ends with this text.
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), "Static");
    console.ExpectNoMessageBox();
    // No entry point was called, because no library was kept.
    EXPECT_TRUE(console.Calls().empty());
}

// The architecture case is chosen by _WIN64, so its meaning names the bitness that is not the
// test's. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Reasons, LoadFailure,
    testing::Values(
#ifdef _WIN64
        LoadFailureCase{"OtherArchitecture",
                        OTHER_ARCHITECTURE_DLL,
                        {},
                        {},
                        ERROR_BAD_EXE_FORMAT,
                        L"这是 32 位的 DLL，而调试工具是 64 位的：请把 Brimlok.dll 编译成 64 位的。"},
#else
        LoadFailureCase{"OtherArchitecture",
                        OTHER_ARCHITECTURE_DLL,
                        {},
                        {},
                        ERROR_BAD_EXE_FORMAT,
                        L"这是 64 位的 DLL，而调试工具是 32 位的：请把 Brimlok.dll 编译成 32 位的。"},
#endif
        LoadFailureCase{"TextFile",
                        {},
                        "这不是 DLL，只是一段文字。\r\n",
                        {},
                        ERROR_BAD_EXE_FORMAT,
                        L"这不是 DLL：文件开头没有 MZ 头，它不是 Windows 模块。"},
        LoadFailureCase{"MzHeaderWithoutPeHeader",
                        {},
                        std::string("MZ") + std::string(126, '\0'),
                        {},
                        ERROR_BAD_EXE_FORMAT,
                        L"这不是 DLL：文件有 MZ 头，但没有 PE 头，它不是 Windows 模块。"},
        LoadFailureCase{
            "Program", SHELL_RECORDER_EXE, {}, {}, 0, L"这是一个程序（EXE），不是 DLL：请把 Brimlok.dll 链接成 DLL。"},
        LoadFailureCase{"DllMainReturnsFalse",
                        DLLMAIN_FAILS_DLL,
                        {},
                        {},
                        ERROR_DLL_INIT_FAILED,
                        L"Brimlok.dll 的 DllMain 在加载时（DLL_PROCESS_ATTACH）返回了 FALSE，系统因此不加载它。"},
        LoadFailureCase{"MissingDependency",
                        IMPORTS_ABSENT_DLL,
                        {},
                        {},
                        ERROR_MOD_NOT_FOUND,
                        std::wstring(L"找不到 Brimlok.dll 依赖的 BrimlokAbsent.dll。\n") + kSearchedFolders},
        // The dependency beside the console is there; what it needs is not.
        LoadFailureCase{"MissingDependencyOfADependency",
                        IMPORTS_HELPER_DLL,
                        {},
                        {{IMPORTS_ABSENT_DLL, L"BrimlokHelper.dll"}},
                        ERROR_MOD_NOT_FOUND,
                        std::wstring(L"找不到 BrimlokHelper.dll（Brimlok.dll 依赖它）依赖的 BrimlokAbsent.dll。\n") +
                            kSearchedFolders}),
    [](const testing::TestParamInfo<LoadFailureCase>& p) { return std::string(p.param.name); });
