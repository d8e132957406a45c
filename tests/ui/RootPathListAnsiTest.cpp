// Run in a process whose ANSI code page is 936 (ctest starts it with LC_ALL=zh_CN.UTF-8,
// which the console it starts inherits).
#include "ConsoleProcess.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "common/TempFolder.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <gtest/gtest.h>

TEST(RootPathListInChineseCodePage, BytesOutsideAsciiAreShownAsTheAnsiCodePageReadsThem) {
    ASSERT_EQ(GetACP(), 936u) << "this test must run under a Chinese ANSI code page";
    // "C:\加密区\根目录" and "D:\资料" in code page 936.
    const std::string bytes = "C:\\\xbc\xd3\xc3\xdc\xc7\xf8\\\xb8\xf9\xc4\xbf\xc2\xbc\r\nD:\\\xd7\xca\xc1\xcf";
    TempFolder folder;
    WriteFileBytes(folder.File(L"list.bin"), bytes);
    ConsoleOptions options;
    options.library = testpaths::kStandInDll;
    options.script = L"Brimlok_GetRootPathList file " + folder.File(L"list.bin") + L"\n";
    ConsoleProcess console(options);
    ASSERT_TRUE(console.WaitUntilShown());
    console.Press(IDOK);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(ToUtf8(box->Text()), "C:\\加密区\\根目录\r\nD:\\资料");
    box->Dismiss();
}
