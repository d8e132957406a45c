// The console window: how it shows, sizes, closes, finds help and resources.
#include "ConsoleLayout.h"
#include "ConsoleProcess.h"
#include "Keyboard.h"
#include "Pixels.h"
#include "Polling.h"
#include "TemplateDialog.h"
#include "TestPaths.h"
#include "WindowQuery.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

ConsoleOptions WithWorkingLibrary() {
    ConsoleOptions options;
    options.library = testpaths::kStandInDll;
    return options;
}

std::string Describe(const RECT& rect) {
    // For a rect of left 10, top 20, right 110 and bottom 70 this gives "10,20 100x50".
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
           "x" + std::to_string(rect.bottom - rect.top);
}

// Every control of a dialog, in template order, with its place in the client area.
std::string ControlLayout(HWND dialog) {
    std::string layout;
    for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
        // One line per control, with its id and its client-relative rectangle, so a failed
        // comparison shows which control moved.
        layout += "control " + std::to_string(GetDlgCtrlID(control)) + " at " + Describe(ClientRectOf(control)) + "\n";
    }
    return layout;
}

// The larger of the two differences between opposite gaps: 0 or 1 when centred (an odd remainder splits unevenly).
int CentringError(const RECT& frame, const RECT& area) {
    // A window 100 pixels from the left edge and 101 from the right gives 1, which the caller
    // still accepts.
    int horizontal = std::abs((frame.left - area.left) - (area.right - frame.right));
    int vertical = std::abs((frame.top - area.top) - (area.bottom - frame.bottom));
    return std::max(horizontal, vertical);
}

// The dark pixels inside the bevel of the caption's close button, as rows of
// '#' and '.' cut to the glyph's bounding box.
std::vector<std::string> CloseButtonGlyph(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    const int border = GetSystemMetrics(SM_CXSIZEFRAME);
    const int width = GetSystemMetrics(SM_CXSIZE);
    const int height = GetSystemMetrics(SM_CYSIZE);
    const int bevel = 3;
    // The close button is the rightmost caption button: its left edge is the frame's right edge
    // less the sizing border and one button width, moved in by the bevel. With a border of 4 and a
    // width of 18 that is right − 19, and the area inside is 12 pixels wide.
    const int left = frame.right - border - width + bevel;
    const int top = frame.top + GetSystemMetrics(SM_CYSIZEFRAME) + bevel;
    const int innerWidth = width - 2 * bevel;
    const int innerHeight = height - 2 * bevel;
    HDC screen = GetDC(nullptr);
    std::vector<DWORD> pixels = CapturePixels(screen, left, top, innerWidth, innerHeight);
    ReleaseDC(nullptr, screen);
    std::vector<std::string> rows;
    for (int y = 0; y < innerHeight; ++y) {
        std::string row;
        for (int x = 0; x < innerWidth; ++x) {
            DWORD pixel = pixels[y * innerWidth + x];
            // A pixel is dark when its three channels add up to under 300: 0x606060 gives 288 and
            // is dark, 0x808080 gives 384 and is not.
            row += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 300 ? '#' : '.';
        }
        // Rows without a dark pixel are dropped, which crops the glyph from top and bottom.
        if (row.find('#') != std::string::npos) rows.push_back(row);
    }
    // first starts at npos so the first row's leftmost dark pixel replaces it; with no rows
    // neither loop runs and nothing is cut.
    std::size_t first = std::string::npos, last = 0;
    for (const std::string& row : rows) {
        first = std::min(first, row.find('#'));
        last = std::max(last, row.rfind('#'));
    }
    for (std::string& row : rows) row = row.substr(first, last - first + 1);
    return rows;
}

}  // namespace

TEST(ConsoleWindow, ShowsCentredWithTitleIconsFocusOnOkAndTheStartUpOutcome) {
    ConsoleProcess console(WithWorkingLibrary());
    ASSERT_TRUE(console.WaitUntilShown());
    HWND window = console.Window();
    // The outcome is in place by the time the window shows.
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), "加密区链接成功");
    console.ExpectNoMessageBox();

    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    RECT frame{};
    GetWindowRect(window, &frame);
    // The tolerance of 1 allows for an odd leftover pixel that cannot be split between two gaps.
    EXPECT_LE(CentringError(frame, workArea), 1)
        << "window " << Describe(frame) << " in work area " << Describe(workArea);

    LONG style = GetWindowLongW(window, GWL_STYLE);
    // Each bit is checked on its own so a failure names it; WS_CAPTION is WS_BORDER together with
    // WS_DLGFRAME, and the masked comparison demands both.
    for (LONG bit : {WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_THICKFRAME, WS_CAPTION}) {
        EXPECT_EQ(style & bit, bit) << std::hex << bit;
    }
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);

    // One handle for the big and the small icon, and the drag icon too.
    LRESULT bigIcon = console.IconHandle(ConsoleProcess::Icon::Big);
    EXPECT_NE(bigIcon, 0);
    EXPECT_EQ(bigIcon, console.IconHandle(ConsoleProcess::Icon::Small));
    EXPECT_EQ(bigIcon, console.IconHandle(ConsoleProcess::Icon::Drag));

    // Focus on OK shows that the dialog's default focus is kept after start-up.
    EXPECT_EQ(FocusedControl(window), GetDlgItem(window, IDOK));
}

// Wine draws the caption buttons with the Marlett font; where it cannot find
// it, each shows a letter instead ("r" for the close button). The cross is the
// same mirrored, a letter is not.
TEST(ConsoleWindow, DrawsTheCloseButtonAsACrossNotALetter) {
    ConsoleProcess console(WithWorkingLibrary());
    ASSERT_TRUE(console.WaitUntilShown());
    HWND window = console.Window();
    SetForegroundWindow(window);
    // The console is brought forward and its frame repainted at once, so the caption buttons are
    // drawn before the screen is read.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    std::vector<std::string> glyph;
    // The assignment inside the poll keeps the last capture for the checks below; at least four
    // rows means something has been drawn.
    ASSERT_TRUE(WaitUntil([&] { return (glyph = CloseButtonGlyph(window)).size() >= 4; })) << "no glyph drawn";
    std::string shown;
    std::size_t dark = 0, mirrored = 0;
    for (const std::string& row : glyph) {
        shown += row + "\n";
        for (std::size_t x = 0; x < row.size(); ++x) {
            if (row[x] != '#') continue;
            ++dark;
            // Counts the dark pixels whose horizontal mirror in the same row is also dark.
            mirrored += row[row.size() - 1 - x] == '#';
        }
    }
    // At least 90% of dark pixels must be mirrored: with 40 dark pixels, at least 36.
    EXPECT_GE(mirrored * 10, dark * 9) << "the close button shows a letter, not a cross:\n" << shown;
    EXPECT_GE(glyph.front().size(), 4u) << shown;
}

TEST(ConsoleWindow, ControlsStayAtTheirTemplatePositionsWhateverTheWindowSize) {
    ConsoleProcess console(WithWorkingLibrary());
    ASSERT_TRUE(console.WaitUntilShown());
    HWND window = console.Window();
    // At start, as the system places the template's controls; after that, never moved.
    const std::string atStart = ControlLayout(window);
    // The same dialog made from the console program's own template gives the reference layout to
    // compare with.
    EXPECT_EQ(atStart, ControlLayout(TemplateDialog(testpaths::kConsoleExe, IDD_CONSOLE).Window()));

    RECT frame{};
    GetWindowRect(window, &frame);
    // Only the size changes; the poll waits until the console's thread has applied the new width.
    SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(WaitUntil([&] {
        RECT now{};
        GetWindowRect(window, &now);
        return now.right - now.left == 300;
    }));
    EXPECT_EQ(ControlLayout(window), atStart) << "made smaller";

    ShowWindow(window, SW_MAXIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(window) != FALSE; }));
    EXPECT_EQ(ControlLayout(window), atStart) << "maximised";

    // Minimising from the maximised state checks that restoring goes through both steps described
    // below.
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(window) != FALSE; }));
    // Restoring a minimised window that was maximised maximises it again; a second restore makes it normal.
    ShowWindow(window, SW_RESTORE);
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(window) != FALSE; }));
    ShowWindow(window, SW_RESTORE);
    ASSERT_TRUE(WaitUntil([&] { return !IsIconic(window) && !IsZoomed(window); }));
    EXPECT_EQ(ControlLayout(window), atStart) << "restored";
    console.ExpectNoMessageBox();
}

// A named way of closing the console: name labels the test instance and close acts on the
// console's window.
struct CloseCase {
    const char* name;
    std::function<void(HWND window)> close;
};

// Test names and failure messages show the case by its name.
void PrintTo(const CloseCase& value, std::ostream* out) { *out << value.name; }

class ConsoleClosing : public testing::TestWithParam<CloseCase> {};

TEST_P(ConsoleClosing, EndsTheProcessAndLeavesNoWindow) {
    ConsoleProcess console(WithWorkingLibrary());
    ASSERT_TRUE(console.WaitUntilShown());
    // The keystroke cases go to the foreground window, so the console must be in front first.
    ASSERT_TRUE(BringToFront(console.Window()));
    GetParam().close(console.Window());
    ASSERT_TRUE(console.WaitForExit()) << GetParam().name;
    EXPECT_EQ(console.ExitCode(), 0u);
    // Exit code 0 and no top-level window left for the process id show the close ended everything.
    EXPECT_TRUE(TopLevelWindows(console.ProcessId()).empty());
}

// The last argument names each instance after its case, as in
// EveryWay/ConsoleClosing.EndsTheProcessAndLeavesNoWindow/Escape.
INSTANTIATE_TEST_SUITE_P(
    EveryWay, ConsoleClosing,
    testing::Values(
        CloseCase{"CancelButton", [](HWND window) { PostMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0); }},
        CloseCase{"Escape", [](HWND) { PressChord({VK_ESCAPE}); }},
        CloseCase{"AltF4",
                  [](HWND) {
                      PressChord({VK_MENU, VK_F4});
                  }},
        // The close box and Close on the system menu both send this command.
        CloseCase{"CloseBoxOrSystemMenu", [](HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const testing::TestParamInfo<CloseCase>& param) { return std::string(param.param.name); });

TEST(ConsoleWindow, EnterInThePathFieldRunsTheOkCommandAndKeepsTheWindowOpen) {
    ConsoleOptions options = WithWorkingLibrary();
    // The script gives the OK command an answer that shows a box, so Enter can be seen to run it.
    options.script = L"Brimlok_GetRootPathList empty\n";
    ConsoleProcess console(options);
    ASSERT_TRUE(console.WaitUntilShown());
    HWND window = console.Window();
    ASSERT_TRUE(BringToFront(window));
    FocusControl(GetDlgItem(window, IDC_PATH));
    ASSERT_EQ(FocusedControl(window), GetDlgItem(window, IDC_PATH));
    PressChord({VK_RETURN});
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    box->Dismiss();
    // Still running after half a second: Enter ran the command but did not end the dialog.
    EXPECT_FALSE(console.WaitForExit(std::chrono::milliseconds(500)));
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST(ConsoleWindow, CommandLineArgumentsChangeNothing) {
    ConsoleOptions options = WithWorkingLibrary();
    options.arguments = L"/Embedding --library other.dll \"C:\\some file.txt\"";
    ConsoleProcess console(options);
    ASSERT_TRUE(console.WaitUntilShown());
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), "加密区链接成功");
    console.ExpectNoMessageBox();
    std::vector<LibraryCall> calls = console.Calls();
    // Exactly the two start-up calls, in this order, show that none of the arguments changed what
    // the console did.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(ToUtf8(calls[0].entryPoint), "Brimlok_CreateSafeBox");
    EXPECT_EQ(ToUtf8(calls[1].entryPoint), "Brimlok_CreateJunction");
}

TEST(ConsoleWindow, LeavesNothingInTheRegistry) {
    {
        ConsoleProcess console(WithWorkingLibrary());
        ASSERT_TRUE(console.WaitUntilShown());
        PostMessageW(console.Window(), WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(console.WaitForExit());
    }
    HKEY key = nullptr;
    LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\应用程序向导生成的本地应用程序", 0, KEY_READ, &key);
    if (key != nullptr) RegCloseKey(key);
    // Only "not found" passes; any other failure to open the key, such as a denied access, fails
    // the test too.
    EXPECT_EQ(opened, ERROR_FILE_NOT_FOUND);
}

namespace {

// Stands in for the system help viewer: WinHelp hands a running viewer its
// request as WM_COPYDATA instead of starting one. Answers FALSE: the viewer
// cannot show the help.
class HelpViewerStandIn {
public:
    HelpViewerStandIn() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &HelpViewerStandIn::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"MS_WINHELP";
        RegisterClassW(&windowClass);
        m_window =
            CreateWindowW(L"MS_WINHELP", L"", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // The pointer is stored only after the window exists, so messages sent during
        // CreateWindowW find no object and go to DefWindowProcW.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~HelpViewerStandIn() {
        DestroyWindow(m_window);
        UnregisterClassW(L"MS_WINHELP", GetModuleHandleW(nullptr));
    }
    HelpViewerStandIn(const HelpViewerStandIn&) = delete;
    HelpViewerStandIn& operator=(const HelpViewerStandIn&) = delete;

    // kind and request hold what the last WM_COPYDATA carried, for the test to check after the
    // console has asked.
    ULONG_PTR kind = 0;
    std::string request;

private:
    HWND m_window;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<HelpViewerStandIn*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_COPYDATA && self != nullptr) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            self->kind = data->dwData;
            // The bytes are copied because WM_COPYDATA's data is valid only while the message is
            // being handled.
            self->request.assign(static_cast<const char*>(data->lpData), data->cbData);
            return FALSE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

}  // namespace

TEST(ConsoleWindow, F1AsksTheHelpViewerForTheConsolesTopicAndSaysWhenItCannotStart) {
    // The viewer window exists before the console starts, so it is there to receive the request
    // when F1 is pressed.
    HelpViewerStandIn viewer;
    ConsoleProcess console(WithWorkingLibrary());
    ASSERT_TRUE(console.WaitUntilShown());
    ASSERT_TRUE(BringToFront(console.Window()));
    PressChord({VK_F1});
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(ToUtf8(box->Text()), "启动帮助失败。");
    EXPECT_EQ(ToUtf8(box->Caption()), "TessavoMFCDemo");
    EXPECT_EQ(box->Owner(), console.Window());
    box->Dismiss();
    // The request as WinHelp packs it: command at 2, data at 4, the offset of the file name at 12.
    ASSERT_EQ(viewer.kind, 0x0A1DE505u);
    ASSERT_GE(viewer.request.size(), 16u);
    // Reads a little-endian 16-bit value from the request at the given byte offset.
    auto word = [&](std::size_t at) {
        return static_cast<unsigned char>(viewer.request[at]) |
               (static_cast<unsigned char>(viewer.request[at + 1]) << 8);
    };
    EXPECT_EQ(word(2), HELP_CONTEXT);
    // The data value is 32 bits wide, put together from the words at 4 and 6.
    EXPECT_EQ(static_cast<unsigned>(word(4) | (word(6) << 16)), 0x20000u + IDD_CONSOLE);
    std::wstring exe = console.ExePath();
    // The help file sits beside the program with its ".exe" replaced: C:\d\a.exe gives C:\d\a.HLP.
    std::string expectedFile = ToUtf8(exe.substr(0, exe.size() - 4)) + ".HLP";
    // The word at 12 is an offset into the request, where the null-terminated file name starts.
    EXPECT_EQ(std::string(viewer.request.c_str() + word(12)), expectedFile);
}

namespace {

// The abbreviation of the first user-interface language the system prefers, as in "ENU".
std::wstring PreferredLanguageAbbreviation() {
    ULONG count = 0;
    wchar_t ids[256] = {};
    ULONG size = 256;
    LANGID language = GetUserDefaultUILanguage();
    // The first preferred language, when there is one, replaces the default; MUI_LANGUAGE_ID gives
    // ids as hex text, so "0409" parses to 0x409.
    if (GetUserPreferredUILanguages(MUI_LANGUAGE_ID, &count, ids, &size) && count > 0) {
        language = static_cast<LANGID>(wcstoul(ids, nullptr, 16));
    }
    wchar_t abbreviation[16] = {};
    GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_SABBREVLANGNAME, abbreviation, 16);
    return abbreviation;
}

}  // namespace

TEST(ConsoleWindow, TakesItsDialogFromASatelliteLibraryForTheUserInterfaceLanguage) {
    std::wstring abbreviation = PreferredLanguageAbbreviation();
    // The satellite's file name is built from exactly three letters, so anything else would name a
    // file the console does not look for.
    ASSERT_EQ(abbreviation.size(), 3u);
    ConsoleOptions options = WithWorkingLibrary();
    // Adds SATELLITE_DLL to the console's files under a name such as TessavoMFCDemoENULOC.dll, for
    // a preferred language abbreviated ENU.
    options.files.push_back({SATELLITE_DLL, L"TessavoMFCDemo" + abbreviation + L"LOC.dll"});
    ConsoleProcess console(options);
    ASSERT_TRUE(console.WaitUntilShown());
    // The OK button's text comes from the satellite's dialog, not from the program's own.
    EXPECT_EQ(ToUtf8(console.ItemText(IDOK)), "确定（卫星）");
    // Everything else still works: the start-up ran against the satellite's dialog.
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), "加密区链接成功");
}

TEST(ConsoleWindow, IgnoresASatelliteLibraryForAnotherLanguage) {
    ConsoleOptions options = WithWorkingLibrary();
    // DEU is used unless it is the preferred language, and then FRA, so the name never matches the
    // preferred language.
    std::wstring other = PreferredLanguageAbbreviation() == L"DEU" ? L"FRA" : L"DEU";
    options.files.push_back({SATELLITE_DLL, L"TessavoMFCDemo" + other + L"LOC.dll"});
    ConsoleProcess console(options);
    ASSERT_TRUE(console.WaitUntilShown());
    // The program's own text on OK shows the satellite was not used.
    EXPECT_EQ(ToUtf8(console.ItemText(IDOK)), "确定");
}
