// The 64-bit release ZIP, unpacked into an empty folder by the test fixture,
// runs from there with nothing else beside it.
#include "ConsoleProcess.h"
#include "TestFiles.h"
#include "common/TempFolder.h"
#include "common/Utf8.h"
#include "res/resource.h"
#include "res/version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

std::string ReadMeBytes(const wchar_t* folder) {
    std::ifstream file(std::filesystem::path(folder) / L"README.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(ReleasePackage, HoldsTheConsoleTheLibraryTheCheckerAndAReadMe) {
    const wchar_t* folder = _wgetenv(L"PACKAGE_DIR");
    ASSERT_NE(folder, nullptr) << "PACKAGE_DIR names the unpacked package";
    std::set<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().wstring());
    EXPECT_EQ(names,
              (std::set<std::wstring>{L"Brimlok.dll", L"README.txt", L"TessavoMFCDemo.exe", L"brimlok-check.exe"}));
}

TEST(ReleasePackage, StartsTheConsoleWithTheReferenceLibraryFromTheUnpackedFolder) {
    const wchar_t* folder = _wgetenv(L"PACKAGE_DIR");
    ASSERT_NE(folder, nullptr);
    TempFolder work;
    ConsoleOptions options;
    options.installedFolder = folder;
    options.environment = {{L"BRIMLOK_AREA_DIR", work.File(L"area")}, {L"BRIMLOK_JUNCTION_PATH", work.File(L"link")}};
    ConsoleProcess console(options);
    // Under Wine the junction is refused; the area itself is made.
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_NE(box->Text().find(L"junction"), std::wstring::npos) << ToUtf8(box->Text());
    box->Dismiss();
    ASSERT_TRUE(console.WaitUntilShown());
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), "创建加密区成功");
    EXPECT_TRUE(std::filesystem::is_directory(work.File(L"area")));
}

// Notepad on older Windows reads text without a byte-order mark as ANSI and
// shows LF-only text as one line.
TEST(ReleasePackage, ReadMeIsWindowsTextThatNamesEveryFile) {
    const wchar_t* folder = _wgetenv(L"PACKAGE_DIR");
    ASSERT_NE(folder, nullptr);
    const std::string text = ReadMeBytes(folder);
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << "no UTF-8 byte-order mark";
    // The title as the window shows it, and the version the programs carry.
    EXPECT_EQ(text.substr(3, text.find('\r') - 3), "Tessavo调试工具 (Tessavo debug console) " TESSAVO_VERSION_TEXT);
    std::size_t lines = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1), ++lines)
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a line without CR ends at byte " << at;
    EXPECT_GT(lines, 10u);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = ToUtf8(entry.path().filename().wstring());
        EXPECT_NE(text.find(name + " "), std::string::npos) << "the read-me does not name " << name;
    }
}
