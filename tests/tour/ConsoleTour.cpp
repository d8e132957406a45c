// Starts the console installed in a folder and walks through what a user sees,
// one thing at a time: each start-up box as it appears, then the console with
// its status line. For each it writes one line to standard output (UTF-8, tab
// separated: "box", caption, text; or "console", title, status line) and waits
// for a line on standard input (the caller has taken its picture) before it
// presses OK, or, after the console, closes it.
//
//     console-tour.exe FOLDER [ARGUMENTS...]
#include "ConsoleProcess.h"
#include "Polling.h"
#include "WindowQuery.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <windows.h>

#include <iostream>
#include <string>

namespace {

constexpr std::chrono::seconds kStepTimeout{60};

std::wstring OneLine(std::wstring text) {
    for (wchar_t& c : text) {
        if (c == L'\r' || c == L'\n' || c == L'\t') c = L' ';
    }
    return text;
}

void Report(const std::wstring& kind, const std::wstring& first, const std::wstring& second) {
    std::string line = ToUtf8(kind + L"\t" + OneLine(first) + L"\t" + OneLine(second)) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// Painting is not immediate: let the window handle what is queued first.
void LetItPaint(HWND window) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
}

bool PictureTaken() {
    std::string line;
    return static_cast<bool>(std::getline(std::cin, line));
}

int Tour(ConsoleProcess& console) {
    for (;;) {
        bool ready = WaitUntil(
            [&] {
                return !console.MessageBoxes().empty() || console.WaitForExit(std::chrono::milliseconds(0)) ||
                       (console.Window() != nullptr && IsWindowVisible(console.Window()));
            },
            kStepTimeout);
        if (!ready) {
            Report(L"stuck", L"nothing showed within a minute", L"");
            return 1;
        }
        if (console.WaitForExit(std::chrono::milliseconds(0))) {
            Report(L"exited", std::to_wstring(console.ExitCode()), L"");
            return 1;
        }
        std::vector<HWND> boxes = console.MessageBoxes();
        if (boxes.empty()) break;
        MessageBoxWindow box(boxes.front());
        LetItPaint(box.Handle());
        Report(L"box", box.Caption(), box.Text());
        if (!PictureTaken()) return 1;
        box.Dismiss();
    }
    LetItPaint(console.Window());
    Report(L"console", WindowText(console.Window()), console.ItemText(IDC_STATUS));
    PictureTaken();
    PostMessageW(console.Window(), WM_COMMAND, IDCANCEL, 0);
    return console.WaitForExit() ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::cerr << "usage: console-tour FOLDER [ARGUMENTS...] (the folder the console and its Brimlok.dll are in)\n";
        return 2;
    }
    ConsoleOptions options;
    options.installedFolder = argv[1];
    for (int i = 2; i < argc; ++i) options.arguments += (i > 2 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    ConsoleProcess console(options);
    return Tour(console);
}
