// Where a fault happened, in the library developer's own terms: function and
// line where the library has line tables, its exports where it has none,
// and the frames below, down to the entry point.
#include "ConsoleProcess.h"
#include "TestPaths.h"
#include "common/Files.h"
#include "common/UniqueHandle.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// "(Faults.cpp:18)": the file and the line of the stand-in's source that holds the text.
std::string SourceLine(const char* file, const char* text) {
    // error receives the failure code from ReadFileBytes; this function does not look at it.
    DWORD error = 0;
    // If the name does not convert from UTF-8, only the folder path is tried, the search fails and
    // "not found" is reported.
    std::wstring path = std::wstring(testpaths::kSourceDir) + L"\\libraries\\stand-in\\" + FromUtf8(file).value_or(L"");
    // SIZE_MAX as the limit reads the whole source file.
    std::optional<std::string> source = ReadFileBytes(path, SIZE_MAX, error);
    std::size_t at = source ? source->find(text) : std::string::npos;
    // Appended piece by piece: GCC 12 warns falsely on a chain of + here.
    std::string place = "(";
    place += file;
    place += ':';
    // "not found" becomes part of the expected fragment. A moved or renamed source text then fails
    // the test instead of matching some other line.
    if (at == std::string::npos) {
        place += "not found";
    } else {
        // The line number is one more than the count of newlines before the match. For example, 17
        // newlines before the text gives "(Faults.cpp:18)".
        place +=
            std::to_string(1 + std::count(source->begin(), source->begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }
    place += ')';
    return place;
}

struct PlaceCase {
    const char* name;
    const wchar_t* library;
    std::wstring script;
    int button;
    std::vector<std::string> named;   // fragments the box holds
    std::vector<std::string> absent;  // and those it must not
};

// gtest prints the parameter by its name instead of dumping its bytes.
void PrintTo(const PlaceCase& value, std::ostream* out) { *out << value.name; }

class FaultReport : public testing::TestWithParam<PlaceCase> {};

}  // namespace

TEST_P(FaultReport, NamesWhereInTheLibrarysTerms) {
    const PlaceCase& param = GetParam();
    ConsoleOptions options;
    options.library = param.library;
    options.script = param.script;
    ConsoleProcess console(options);
    ASSERT_TRUE(console.WaitUntilShown());
    // A path is set so that the press goes on to call the library.
    console.SetItemText(IDC_PATH, L"C:\\a.txt");
    console.Press(param.button);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    std::string text = ToUtf8(box->Text());
    for (const std::string& fragment : param.named)
        EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\n" << text;
    for (const std::string& fragment : param.absent)
        EXPECT_EQ(text.find(fragment), std::string::npos) << fragment << "\n" << text;
    box->Dismiss();
    // The status is cleared so that the next wait can only be met by a new success, not by text
    // left from before.
    console.SetItemText(IDC_STATUS, L"");
    // The script's second line makes this call succeed, which shows the console keeps working
    // after the fault.
    console.Press(IDC_ENCRYPT);
    EXPECT_TRUE(console.WaitForStatus(L"加密成功"));
    console.ExpectNoMessageBox();
}

// This is the text the box must show for a C++ exception thrown out of the library, with its type
// and what() message.
constexpr char kThrownText[] = "C++ 异常：std::runtime_error，what()：“BrimlokStandIn: thrown out of the entry point”";

INSTANTIATE_TEST_SUITE_P(
    FunctionLineAndFrames, FaultReport,
    testing::Values(PlaceCase{"CrashInAFunctionThatIsNoEntryPoint",
                              testpaths::kStandInLinesDll,
                              L"Brimlok_EncFile crash-read\nBrimlok_EncFile empty\n",
                              IDC_ENCRYPT,
                              {"位置：ReadBadAddress+0x", SourceLine("Faults.cpp", "int value = *source;"),
                               "调用栈：\n    RunBufferless+0x", "(StepRunner.cpp:", "\n    Brimlok_EncFile+0x"},
                              {"Brimlok.dll+0x"}},
                    PlaceCase{"TheSameCrashStripped",
                              testpaths::kStandInDll,
                              L"Brimlok_EncFile crash-read\nBrimlok_EncFile empty\n",
                              IDC_ENCRYPT,
                              {"位置：Brimlok.dll+0x", "调用栈：\n    Brimlok.dll+0x", "\n    Brimlok_EncFile+0x"},
                              {".cpp:", "ReadBadAddress"}},
                    PlaceCase{
                        "ThrowPlacedAtTheThrow",
                        testpaths::kStandInLinesDll,
                        L"Brimlok_DecFile throw\n",
                        IDC_DECRYPT,
                        {"位置：RaiseFault+0x", SourceLine("Faults.cpp", "throw std::runtime_error"), kThrownText},
                        {"kernelbase", "__cxa_throw", "_Unwind_RaiseException"}},
                    PlaceCase{"ThrowStrippedPlacedInTheLibrary",
                              testpaths::kStandInDll,
                              L"Brimlok_DecFile throw\n",
                              IDC_DECRYPT,
                              {"位置：Brimlok.dll+0x", kThrownText, "\n    Brimlok_DecFile+0x"},
                              {"kernelbase"}},
                    PlaceCase{"HeapCorruptionPlacedAtTheLibrarysRaise",
                              testpaths::kStandInLinesDll,
                              L"Brimlok_DecFile raise-heap-corruption\n",
                              IDC_DECRYPT,
                              {"堆已损坏 0xC0000374", "位置：RunBufferless+0x", "(StepRunner.cpp:"},
                              {"kernelbase", "ntdll", "未知异常"}}),
    [](const testing::TestParamInfo<PlaceCase>& p) { return std::string(p.param.name); });

namespace {

// Whether a process has the module loaded, by the name it was loaded under.
bool HasModule(DWORD processId, const wchar_t* name) {
    // The snapshot lists the modules loaded in that process.
    UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
    if (snapshot.get() == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "no module snapshot, error " << GetLastError();
        return false;
    }
    MODULEENTRY32W module{};
    // dwSize must be set before Module32FirstW, or the enumeration call fails.
    module.dwSize = sizeof module;
    for (BOOL more = Module32FirstW(snapshot.get(), &module); more; more = Module32NextW(snapshot.get(), &module)) {
        // The comparison ignores case because Windows module names are not case-sensitive.
        if (_wcsicmp(module.szModule, name) == 0) return true;
    }
    return false;
}

}  // namespace

// The symbol library is loaded by the first report, never by a start that needs none.
TEST(FaultReport, StartUpDoesNotLoadTheSymbolLibraryAndTheFirstReportDoes) {
    ConsoleOptions options;
    options.library = testpaths::kStandInLinesDll;
    options.script = L"Brimlok_EncFile crash-read\n";
    ConsoleProcess console(options);
    ASSERT_TRUE(console.WaitUntilShown());
    // This status appears once the start-up calls are done, so by then the library is loaded and
    // any start-up use of the symbol library would already show.
    ASSERT_TRUE(console.WaitForStatus(L"加密区链接成功"));
    ASSERT_TRUE(HasModule(console.ProcessId(), L"Brimlok.dll"));
    EXPECT_FALSE(HasModule(console.ProcessId(), L"dbghelp.dll"));
    console.Press(IDC_ENCRYPT);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    // This is checked while the fault box is still open, after the report that needed symbols.
    EXPECT_TRUE(HasModule(console.ProcessId(), L"dbghelp.dll"));
    box->Dismiss();
}
