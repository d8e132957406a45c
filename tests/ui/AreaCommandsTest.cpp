// Deleting the area and the visitor link.
#include "ConsoleProcess.h"
#include "Polling.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "common/TempFolder.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The script answers the two presses in order: the first call succeeds, the second fails with the
// given text.
TEST(DeleteArea, ReportsSuccessInTheStatusLineAndAFailureInAPlainBox) {
    ConsoleProcess console(
        StandInOptions(L"Brimlok_DeleteSafebox empty\nBrimlok_DeleteSafebox fail 加密区不存在，无法删除\n"));
    ASSERT_TRUE(console.WaitUntilShown());
    console.Press(IDC_DELETE_AREA);
    EXPECT_TRUE(console.WaitForStatus(L"删除加密区成功"));
    console.ExpectNoMessageBox();

    // The second press fails: its text in the plain box, the first success stays.
    console.Press(IDC_DELETE_AREA);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(ToUtf8(box->Text()), "加密区不存在，无法删除");
    EXPECT_EQ(box->Caption(), L"");
    EXPECT_EQ(box->Icon(), BoxIcon::None) << ToString(box->Icon());
    EXPECT_EQ(box->Owner(), console.Window());
    EXPECT_TRUE(box->HasOnlyOkButton());
    box->Dismiss();
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), "删除加密区成功");

    std::vector<LibraryCall> calls = console.Calls();
    // Both presses reached the library; the last call had a 1024-character buffer that was
    // zero-filled before the call.
    ASSERT_EQ(console.CallsTo(L"Brimlok_DeleteSafebox"), 2u);
    EXPECT_EQ(calls.back().capacity, 1024);
    EXPECT_EQ(calls.back().zeroed, true);
}

TEST(DeleteArea, AFailureTextWithoutTerminatorIsCutAtTheCapacity) {
    ConsoleProcess console(StandInOptions(L"Brimlok_DeleteSafebox unterminated 坏\n"));
    ASSERT_TRUE(console.WaitUntilShown());
    console.Press(IDC_DELETE_AREA);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    // A failure text that never ends fills the whole buffer: the box shows the character exactly
    // 1024 times, the capacity the previous test checks.
    EXPECT_EQ(box->Text(), std::wstring(1024, L'坏'));
    box->Dismiss();
    // The failed delete leaves the start-up text in the status line.
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), "加密区链接成功");
}

// The shell's request to open a folder is recorded by a stand-in file manager
// that the test prefix's folder association names for the test's duration.
class ShellFolderAssociation {
public:
    // Points the folder open verb at handler, with the folder's path passed as %1, and keeps the
    // earlier command so the destructor can put it back.
    explicit ShellFolderAssociation(const std::wstring& handler) {
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kCommand, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_command, nullptr);
        m_savedCommand = Value(m_command);
        std::wstring command = L"\"" + handler + L"\" \"%1\"";
        RegSetValueExW(m_command, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        // With a DDE conversation configured the shell talks to a file manager instead of
        // starting one. Removed for good: the prefix is this test run's own.
        HKEY open = nullptr;
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, kOpen, 0, KEY_ALL_ACCESS, &open);
        RegDeleteTreeW(open, L"ddeexec");
        RegCloseKey(open);
    }
    ~ShellFolderAssociation() {
        RegSetValueExW(m_command, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(m_savedCommand.c_str()),
                       static_cast<DWORD>((m_savedCommand.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(m_command);
    }
    ShellFolderAssociation(const ShellFolderAssociation&) = delete;
    ShellFolderAssociation& operator=(const ShellFolderAssociation&) = delete;

private:
    static constexpr wchar_t kOpen[] = L"Software\\Classes\\Folder\\shell\\open";
    static constexpr wchar_t kCommand[] = L"Software\\Classes\\Folder\\shell\\open\\command";
    HKEY m_command = nullptr;
    std::wstring m_savedCommand;

    // Reads the key's default value into a zeroed buffer; when the query fails the buffer stays
    // zero and the saved command is empty.
    static std::wstring Value(HKEY key) {
        wchar_t value[1024] = {};
        DWORD size = sizeof(value);
        RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
        return value;
    }
};

TEST(VisitLink, CallsTheLibraryThenAsksTheShellToOpenTheVisitorFolderOnEveryPress) {
    const std::wstring visitFolder = L"C:\\TessavoWorkDir_Visit";
    ShellFolderAssociation association(SHELL_RECORDER_EXE);
    TempFolder logs;
    ConsoleOptions options = StandInOptions(L"Brimlok_CreateVisitJunctionDirectory mkdir " + visitFolder + L"\n");
    // The console's environment names the file the recorder writes each opened folder to.
    options.environment.push_back({L"SHELL_RECORDER_LOG", logs.File(L"opened.log")});
    ConsoleProcess console(options);
    ASSERT_TRUE(console.WaitUntilShown());

    std::wstring expected;
    for (int press = 1; press <= 2; ++press) {
        console.Press(IDC_VISIT_LINK);
        expected += visitFolder + L"\n";
        EXPECT_TRUE(WaitUntil([&] {
            std::string log = ReadFileBytes(logs.File(L"opened.log"));
            // The log is read as raw UTF-16, with the byte count halved, so an odd trailing byte
            // from a write still in progress is dropped. An absent file reads empty and polling
            // goes on. After press 2 the expected text is the folder path plus a newline, twice.
            return std::wstring(reinterpret_cast<const wchar_t*>(log.data()), log.size() / sizeof(wchar_t)) == expected;
        })) << "press "
            << press;
        // One library call per press, so the second press calls again rather than reusing the
        // first result.
        EXPECT_EQ(console.CallsTo(L"Brimlok_CreateVisitJunctionDirectory"), static_cast<std::size_t>(press));
    }
    // The console itself reports nothing.
    console.ExpectNoMessageBox();
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), "加密区链接成功");
    std::error_code ignored;
    // The visitor folder lies outside the temporary folder, so it is removed here; errors are
    // ignored so a folder that is already gone does not fail the test.
    std::filesystem::remove(visitFolder, ignored);
}
