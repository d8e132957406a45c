// The console against the reference library, the way a user goes through it.
#include "ConsoleProcess.h"
#include "DesktopDrop.h"
#include "Polling.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "common/TempFolder.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

// The fixed seed makes every run write the same bytes, so a failure can be reproduced. Each byte
// keeps only the low 8 bits of a 32-bit generator output.
std::string RandomBytes(std::size_t size) {
    std::mt19937 generator(20261216);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

// Dismisses the box the press opens and gives its text.
std::wstring BoxTextAfterPress(ConsoleProcess& console, int button) {
    // The press is made before the wait, so the box that comes back is the one this press opened.
    console.Press(button);
    auto box = console.WaitForMessageBox();
    // A placeholder text is returned instead of failing here, so the caller's find on the text
    // fails and prints what was missing.
    if (!box) return L"<no box>";
    std::wstring text = box->Text();
    // The box is dismissed before returning, so that the next press reaches the console.
    box->Dismiss();
    return text;
}

}  // namespace

TEST(EndToEnd, EncryptADroppedFileDecryptListAndDeleteWithTheReferenceLibrary) {
    TempFolder work;
    const std::wstring area = work.File(L"area");
    // The CJK characters and the space check that a wide path reaches the library and comes back
    // unchanged.
    const std::wstring file = work.File(L"明文 文件.bin");
    // 300 * 1024 = 307200 random bytes, large enough that the file is not handled in one small
    // piece.
    const std::string original = RandomBytes(300 * 1024);
    WriteFileBytes(file, original);

    ConsoleOptions options;
    options.library = testpaths::kReferenceDll;
    // Both variables point into the temporary folder, so the area and the junction are removed
    // with it.
    options.environment = {{L"BRIMLOK_AREA_DIR", area}, {L"BRIMLOK_JUNCTION_PATH", work.File(L"link")}};
    ConsoleProcess console(options);

    // Under Wine the file system makes no junctions: the library says so, the area is there all the same.
    auto junction = console.WaitForMessageBox();
    // At start the first box is the junction message. The test dismisses it and only then waits
    // for the window.
    ASSERT_TRUE(junction);
    EXPECT_NE(junction->Text().find(L"junction"), std::wstring::npos) << ToUtf8(junction->Text());
    junction->Dismiss();
    ASSERT_TRUE(console.WaitUntilShown());
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), "创建加密区成功");
    EXPECT_TRUE(std::filesystem::is_directory(area));

    // Dragged onto the console from a program outside Wine, as a user drops it from a file manager.
    ASSERT_EQ(DesktopDrop::Onto(console.Window(), {file}, work.Path()), "dropped");
    ASSERT_TRUE(WaitUntil([&] { return console.ItemText(IDC_PATH) == file; })) << ToUtf8(console.ItemText(IDC_PATH));
    console.Press(IDC_ENCRYPT);
    ASSERT_TRUE(console.WaitForStatus(L"加密成功"));
    std::string encrypted = ReadFileBytes(file);
    EXPECT_GT(encrypted.size(), original.size());
    // The first 64 plain bytes must appear nowhere in the output, so a file that only gained a
    // header does not pass.
    EXPECT_EQ(encrypted.find(original.substr(0, 64)), std::string::npos);

    // IDOK lists the root paths, and the list must hold the area made at start.
    std::wstring list = BoxTextAfterPress(console, IDOK);
    EXPECT_NE(list.find(area), std::wstring::npos) << ToUtf8(list);

    // The area's key would be lost with it while a file is still encrypted.
    std::wstring refusal = BoxTextAfterPress(console, IDC_DELETE_AREA);
    EXPECT_NE(refusal.find(L"明文 文件.bin"), std::wstring::npos) << ToUtf8(refusal);
    EXPECT_TRUE(std::filesystem::is_directory(area));
    // The refusal leaves the status text of the last success in place.
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), "加密成功");

    console.Press(IDC_DECRYPT);
    ASSERT_TRUE(console.WaitForStatus(L"解密成功"));
    // EXPECT_TRUE on == keeps gtest from printing both 300 KiB strings when they differ.
    EXPECT_TRUE(ReadFileBytes(file) == original);

    console.Press(IDC_DELETE_AREA);
    ASSERT_TRUE(console.WaitForStatus(L"删除加密区成功"));
    EXPECT_FALSE(std::filesystem::exists(area));
    console.ExpectNoMessageBox();
}

TEST(EndToEnd, TheReferenceLibraryRefusesWhatItCannotDoInPlainWords) {
    TempFolder work;
    ConsoleOptions options;
    options.library = testpaths::kReferenceDll;
    options.environment = {{L"BRIMLOK_AREA_DIR", work.File(L"area")}, {L"BRIMLOK_JUNCTION_PATH", work.File(L"link")}};
    ConsoleProcess console(options);
    auto junction = console.WaitForMessageBox();
    ASSERT_TRUE(junction);
    junction->Dismiss();
    ASSERT_TRUE(console.WaitUntilShown());

    const std::wstring missing = work.File(L"不存在.txt");
    // The path names a file that is not there, and the box must repeat it.
    console.SetItemText(IDC_PATH, missing);
    std::wstring text = BoxTextAfterPress(console, IDC_ENCRYPT);
    EXPECT_NE(text.find(missing), std::wstring::npos) << ToUtf8(text);

    WriteFileBytes(work.File(L"plain.txt"), "not encrypted");
    console.SetItemText(IDC_PATH, work.File(L"plain.txt"));
    text = BoxTextAfterPress(console, IDC_DECRYPT);
    EXPECT_NE(text.find(L"plain.txt"), std::wstring::npos) << ToUtf8(text);
    // The refused decryption leaves the plain file's bytes as they were.
    EXPECT_EQ(ReadFileBytes(work.File(L"plain.txt")), "not encrypted");
    // No command succeeded, so the status still holds the start-up text.
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), "创建加密区成功");
}
