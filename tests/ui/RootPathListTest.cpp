// OK and Enter show the library's root path list in a plain box.
#include "ConsoleProcess.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "common/TempFolder.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

constexpr std::size_t kCapacity = 102400;

struct ListCase {
    const char* name;
    std::string bytes;  // what the library writes, terminator excluded
};

// Test names and failure messages show the case by its name.
void PrintTo(const ListCase& value, std::ostream* out) { *out << value.name; }

// Lines of path-like ASCII text, exactly the given number of bytes.
std::string ListOfLength(std::size_t length) {
    std::string list;
    for (int line = 0; list.size() < length; ++line) list += "C:\\Area\\Root" + std::to_string(line) + "\r\n";
    return list.substr(0, length);
}

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Shows the list the library writes; the box it opens, read and dismissed.
std::wstring ShowList(const std::string& bytes) {
    TempFolder folder;
    std::wstring listFile = folder.File(L"list.bin");
    WriteFileBytes(listFile, bytes);
    ConsoleOptions options;
    options.library = testpaths::kStandInDll;
    options.script = L"Brimlok_GetRootPathList file " + listFile + L"\n";
    ConsoleProcess console(options);
    EXPECT_TRUE(console.WaitUntilShown());
    console.Press(IDOK);
    auto box = console.WaitForMessageBox();
    if (!box) {
        ADD_FAILURE() << "no box";
        return L"<none>";
    }
    std::wstring text = box->Text();
    EXPECT_EQ(box->Caption(), L"");
    EXPECT_EQ(box->Icon(), BoxIcon::None) << ToString(box->Icon());
    EXPECT_EQ(box->Owner(), console.Window());
    EXPECT_TRUE(box->HasOnlyOkButton());
    box->Dismiss();
    // The list never ends the console.
    EXPECT_FALSE(console.WaitForExit(std::chrono::milliseconds(200)));
    EXPECT_TRUE(IsWindowVisible(console.Window()));
    std::vector<LibraryCall> calls = console.Calls();
    EXPECT_EQ(ToUtf8(calls.back().entryPoint), "Brimlok_GetRootPathList");
    EXPECT_EQ(calls.back().capacity, 102400);
    EXPECT_EQ(calls.back().zeroed, true);
    return text;
}

class RootPathList : public testing::TestWithParam<ListCase> {};

}  // namespace

TEST_P(RootPathList, IsShownWholeAndExactly) {
    const std::string& bytes = GetParam().bytes;
    std::wstring shown = ShowList(bytes);
    EXPECT_EQ(shown.size(), bytes.size());
    EXPECT_TRUE(shown == Widened(bytes)) << "first difference at "
                                         << std::mismatch(shown.begin(), shown.end(), Widened(bytes).begin()).first -
                                                shown.begin();
}

INSTANTIATE_TEST_SUITE_P(Lengths, RootPathList,
                         testing::Values(ListCase{"Empty", ""},
                                         ListCase{"OneLine", "C:\\Users\\tester\\AppData\\Local\\Area"},
                                         ListCase{"Of127Bytes", ListOfLength(127)},
                                         ListCase{"Of128Bytes", ListOfLength(128)},
                                         ListCase{"Of129Bytes", ListOfLength(129)},
                                         ListCase{"FillingTheBufferButForTheTerminator", ListOfLength(kCapacity - 1)},
                                         // No zero byte anywhere in the buffer: shown whole, never read past it.
                                         ListCase{"WithoutTerminator", ListOfLength(kCapacity)}),
                         [](const testing::TestParamInfo<ListCase>& p) { return std::string(p.param.name); });
