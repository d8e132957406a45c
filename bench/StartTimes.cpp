#include "StartTimes.h"

#include "BenchCommon.h"
#include "Samples.h"
#include "common/ProcessWindows.h"
#include "common/UniqueHandle.h"
#include "res/resource.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <vector>

namespace bench {
namespace {

// The visible ones: a window made and not yet shown is no outcome.
std::vector<HWND> WindowsOf(DWORD processId) {
    std::vector<HWND> windows = TopLevelWindows(processId);
    std::erase_if(windows, [](HWND window) { return !IsWindowVisible(window); });
    return windows;
}

std::wstring ItemText(HWND window, int id) {
    std::array<wchar_t, 512> text{};
    GetDlgItemTextW(window, id, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// The console's start-up outcome is shown: its status line reads a start-up
// success, or a message box of its process (the junction failure under Wine) is up.
bool OutcomeShown(DWORD processId) {
    for (HWND window : WindowsOf(processId)) {
        std::wstring status = ItemText(window, IDC_STATUS);
        if (status.empty()) status = ItemText(window, kMessageBoxTextId);
        // Only the console's own window has the path box.
        bool console = GetDlgItem(window, IDC_PATH) != nullptr;
        if (console && (status == L"创建加密区成功" || status == L"加密区链接成功")) return true;
        if (!console && !status.empty()) return true;
    }
    return false;
}

bool BareShown(DWORD processId) {
    for (HWND window : WindowsOf(processId))
        if (GetDlgItem(window, IDOK) != nullptr) return true;
    return false;
}

void CloseAll(HANDLE process, DWORD processId) {
    double deadline = Seconds() + 10;
    while (WaitForSingleObject(process, 20) == WAIT_TIMEOUT && Seconds() < deadline)
        for (HWND window : WindowsOf(processId))
            PostMessageW(window, WM_COMMAND, GetDlgItem(window, IDC_PATH) ? IDCANCEL : IDOK, 0);
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

// Milliseconds from the start of the process until it shows what is awaited.
double StartMs(const std::wstring& exe, bool (*shown)(DWORD), const std::wstring& arguments = {}) {
    std::wstring folder = FolderOf(exe);
    Sleep(kPauseMs);
    double start = Seconds();
    UniqueKernelHandle process = Start(L"\"" + exe + L"\"" + arguments, folder.c_str());
    DWORD processId = GetProcessId(process.get());
    double deadline = start + 30, end = 0;
    while ((end = Seconds()) < deadline && !shown(processId)) Sleep(1);
    CloseAll(process.get(), processId);
    return (end - start) * 1000;
}

}  // namespace

// The console beside a library that does nothing, in a folder of the work folder.
std::wstring NullConsole(const std::wstring& console, const std::wstring& self, const std::wstring& work) {
    std::wstring folder = work + L"\\null-console";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring exe = folder + L"\\TessavoMFCDemo.exe";
    if (!CopyFileW(console.c_str(), exe.c_str(), FALSE) ||
        !CopyFileW((FolderOf(self) + L"\\NullBrimlok.dll").c_str(), (folder + L"\\Brimlok.dll").c_str(), FALSE)) {
        std::fwprintf(stderr, L"cannot make %ls\n", folder.c_str());
        ExitProcess(4);
    }
    return exe;
}

void StartTimes(const std::wstring& console, const std::wstring& nullConsole, const std::wstring& bare, int rounds,
                Table& table) {
    Samples consoleTimes, nullConsoleTimes, bareTimes, boxTimes, cryptoBoxTimes;
    struct Start {
        const std::wstring& exe;
        bool (*shown)(DWORD);
        const wchar_t* arguments;
        Samples& times;
    };
    const std::array<Start, 5> starts{{{console, OutcomeShown, L"", consoleTimes},
                                       {nullConsole, OutcomeShown, L"", nullConsoleTimes},
                                       {bare, BareShown, L"", bareTimes},
                                       {bare, OutcomeShown, L" /box", boxTimes},
                                       {bare, OutcomeShown, L" /box /crypto", cryptoBoxTimes}}};
    // One round first, not counted: the first starts of a new prefix pay for its caches.
    for (const Start& start : starts) StartMs(start.exe, start.shown, start.arguments);
    for (int round = 0; round < rounds; ++round)
        for (const Start& start : starts) start.times.Add(StartMs(start.exe, start.shown, start.arguments));
    // Under Wine the console's start-up always ends in a box (the junction is refused).
    table.Add({"console start to start-up outcome", consoleTimes, "bare dialog showing one box at start", boxTimes,
               "ms", "<= 1.15x", consoleTimes.Median() / boxTimes.Median() <= 1.15});
    table.Add({"console start to start-up outcome (context)", consoleTimes, "bare dialog start to shown", bareTimes,
               "ms", "-", true});
    // The split of the console's figure: its own share, and what Wine's crypto libraries cost any program.
    table.Add({"console start, library that does nothing (context)", nullConsoleTimes,
               "bare dialog showing one box at start", boxTimes, "ms", "-", true});
    table.Add({"bare dialog loading crypt32 and bcrypt, then one box (context)", cryptoBoxTimes,
               "bare dialog showing one box at start", boxTimes, "ms", "-", true});
}

}  // namespace bench
