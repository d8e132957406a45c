// Encrypt and decrypt one file named in the path field, typed or dropped.
#include "ConsoleProcess.h"
#include "Polling.h"
#include "TestPaths.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Each value describes one parameterised case: a button, the entry point it must call, and the
// status text shown on success.
struct FileCommand {
    const char* name;
    int button;
    const wchar_t* entryPoint;
    const wchar_t* successText;
};

// Test names and failure messages show the case by its name.
void PrintTo(const FileCommand& value, std::ostream* out) { *out << value.name; }

const FileCommand kEncrypt{"Encrypt", IDC_ENCRYPT, L"Brimlok_EncFile", L"加密成功"};
const FileCommand kDecrypt{"Decrypt", IDC_DECRYPT, L"Brimlok_DecFile", L"解密成功"};

// The path is exactly length characters long and ends in ".txt". Segments are appended until the
// text is long enough, it is cut to length − 4, and the four characters of ".txt" are added, so
// 259 gives 255 + 4.
std::wstring PathOfLength(std::size_t length) {
    std::wstring path = L"C:\\长路径\\";
    while (path.size() < length) path += L"子目录 a\\";
    path.resize(length - 4);
    return path + L".txt";
}

ConsoleProcess StartConsole(const std::wstring& script = L"") {
    ConsoleOptions options;
    options.library = testpaths::kStandInDll;
    options.script = script;
    return ConsoleProcess(options);
}

// Presses the button and waits for the library call it makes.
std::vector<LibraryCall> PressAndWaitForCall(ConsoleProcess& console, int button) {
    // Counting the calls before the press makes the target one more than that, whatever number of
    // start-up calls came first.
    std::size_t before = console.Calls().size();
    console.Press(button);
    EXPECT_TRUE(console.WaitForCalls(before + 1));
    return console.Calls();
}

class FileCommands : public testing::TestWithParam<FileCommand> {};

}  // namespace

TEST_P(FileCommands, HandTheFieldsTextToTheLibraryExactly) {
    const FileCommand& command = GetParam();
    ConsoleProcess console = StartConsole();
    ASSERT_TRUE(console.WaitUntilShown());
    // The paths are: CJK with spaces, the longest accepted length, spaces that must not be
    // trimmed, and an empty field.
    const std::wstring paths[] = {L"C:\\用户 文件\\报告 2026.docx", PathOfLength(259), L"  leading and trailing  ",
                                  L""};
    for (const std::wstring& path : paths) {
        console.SetItemText(IDC_PATH, path);
        std::vector<LibraryCall> calls = PressAndWaitForCall(console, command.button);
        ASSERT_FALSE(calls.empty());
        const LibraryCall& call = calls.back();
        EXPECT_EQ(call.entryPoint, command.entryPoint);
        // The library must get a 1024-character error buffer that is all zeros.
        EXPECT_EQ(call.capacity, 1024);
        EXPECT_EQ(call.zeroed, true);
        ASSERT_TRUE(call.path.has_value());
        // The comparison is made in UTF-8 so that a mismatch prints readable text.
        EXPECT_EQ(ToUtf8(*call.path), ToUtf8(path)) << "length " << path.size();
        EXPECT_TRUE(console.WaitForStatus(command.successText));
    }
    console.ExpectNoMessageBox();
}

TEST_P(FileCommands, AFailureShowsTheLibrarysTextAndKeepsTheLastSuccess) {
    const FileCommand& command = GetParam();
    std::wstring entry(command.entryPoint);
    // The script makes two calls that succeed and a third that fails with the given text.
    ConsoleProcess console = StartConsole(entry + L" empty\n" + entry + L" empty\n" + entry + L" fail 文件已被占用\n");
    ASSERT_TRUE(console.WaitUntilShown());
    console.SetItemText(IDC_PATH, L"C:\\a.txt");
    for (int press = 0; press < 2; ++press) {
        PressAndWaitForCall(console, command.button);
        EXPECT_TRUE(console.WaitForStatus(command.successText));
    }
    console.ExpectNoMessageBox();
    console.Press(command.button);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(ToUtf8(box->Text()), "文件已被占用");
    EXPECT_EQ(ToUtf8(box->Caption()), "TessavoMFCDemo");
    EXPECT_EQ(box->Icon(), BoxIcon::Warning) << ToString(box->Icon());
    EXPECT_EQ(box->Owner(), console.Window());
    box->Dismiss();
    // The failure does not overwrite the status, which still holds the last success.
    EXPECT_EQ(console.ItemText(IDC_STATUS), command.successText);
}

TEST_P(FileCommands, RefuseAPathLongerThan259CharactersWithoutCallingTheLibrary) {
    const FileCommand& command = GetParam();
    ConsoleProcess console = StartConsole();
    ASSERT_TRUE(console.WaitUntilShown());
    // 260 characters is one more than the limit.
    std::wstring path = PathOfLength(260);
    console.SetItemText(IDC_PATH, path);
    console.Press(command.button);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_NE(box->Text().find(L"259"), std::wstring::npos) << ToUtf8(box->Text());
    EXPECT_EQ(box->Icon(), BoxIcon::Warning) << ToString(box->Icon());
    box->Dismiss();
    // Only the two start-up calls are recorded, so the library was never called for this press.
    EXPECT_EQ(console.Calls().size(), 2u);  // the two start-up calls only
    // The refused path stays in the field.
    EXPECT_EQ(console.ItemText(IDC_PATH), path);
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), "加密区链接成功");
}

INSTANTIATE_TEST_SUITE_P(EncryptAndDecrypt, FileCommands, testing::Values(kEncrypt, kDecrypt),
                         [](const testing::TestParamInfo<FileCommand>& p) { return std::string(p.param.name); });

TEST(FileDrops, PutTheFirstDroppedPathIntoTheFieldReplacingItsTextAndCallNothing) {
    ConsoleProcess console = StartConsole();
    ASSERT_TRUE(console.WaitUntilShown());
    console.SetItemText(IDC_PATH, L"earlier text");
    ASSERT_TRUE(console.DropFiles({L"C:\\拖放\\第一个 文件.txt"}));
    EXPECT_TRUE(WaitUntil([&] { return console.ItemText(IDC_PATH) == L"C:\\拖放\\第一个 文件.txt"; }));

    // With several files dropped, only the first one is used.
    ASSERT_TRUE(console.DropFiles({L"C:\\one.txt", L"C:\\two.txt", L"C:\\three.txt"}));
    EXPECT_TRUE(WaitUntil([&] { return console.ItemText(IDC_PATH) == L"C:\\one.txt"; }));

    // Each drop handle was released, and a drop calls no library entry point.
    EXPECT_TRUE(WaitUntil([&] { return console.OutstandingDrops() == 0; }));
    // Still only the start-up calls: a drop makes no library call.
    EXPECT_EQ(console.Calls().size(), 2u);
    console.ExpectNoMessageBox();
}

TEST(FileDrops, ALongDroppedPathLandsWholeAndIsRefusedAtThePress) {
    ConsoleProcess console = StartConsole();
    ASSERT_TRUE(console.WaitUntilShown());
    // The 300-character path lands whole in the field, and only the press refuses it.
    std::wstring path = PathOfLength(300);
    ASSERT_TRUE(console.DropFiles({path}));
    ASSERT_TRUE(WaitUntil([&] { return console.ItemText(IDC_PATH) == path; }));
    console.Press(IDC_ENCRYPT);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_NE(box->Text().find(L"259"), std::wstring::npos);
    box->Dismiss();
    EXPECT_EQ(console.Calls().size(), 2u);
}
