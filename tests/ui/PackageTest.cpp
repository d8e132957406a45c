// The 64-bit release ZIP, unpacked into an empty folder by the test fixture,
// runs from there with nothing else beside it.
#include "ConsoleProcess.h"
#include "TempDir.h"
#include "Text.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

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
    TempDir work;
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
