#include "ConsoleProcess.h"

#include "Polling.h"
#include "TestPaths.h"
#include "WindowQuery.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

// The system class of dialog boxes; the console and its message boxes share it, so they are told
// apart by handle and title.
constexpr wchar_t kDialogClass[] = L"#32770";

}  // namespace

// m_folder already exists here; with an installed folder nothing is copied, yet the script and log
// paths still point into m_folder.
ConsoleProcess::ConsoleProcess(ConsoleOptions options) : m_options(std::move(options)) {
    if (m_options.installedFolder.empty()) Install();
    Launch();
}

ConsoleProcess::~ConsoleProcess() {
    // A zero wait returns WAIT_TIMEOUT only while the process still runs; it is killed with code 1
    // and waited for, so it is gone before the members, the folder among them, are destroyed.
    if (m_process && WaitForSingleObject(m_process.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(m_process.get(), 1);
        WaitForSingleObject(m_process.get(), 5000);
    }
}

void ConsoleProcess::Install() {
    std::wstring program = m_options.program.empty() ? testpaths::kConsoleExe : m_options.program;
    if (!CopyFileW(program.c_str(), ExePath().c_str(), FALSE)) throw std::runtime_error("cannot copy the program");
    if (!m_options.library.empty() &&
        !CopyFileW(m_options.library.c_str(), m_folder.File(L"Brimlok.dll").c_str(), FALSE)) {
        throw std::runtime_error("cannot copy the library");
    }
    for (const auto& [source, name] : m_options.files) {
        if (!CopyFileW(source.c_str(), m_folder.File(name).c_str(), FALSE))
            throw std::runtime_error("cannot copy a file");
    }
    // Written even when the script is empty, so the file that the script variable names exists.
    WriteFileBytes(m_folder.File(L"script.txt"), ToUtf8(m_options.script));
}

void ConsoleProcess::Launch() {
    EnvironmentVariables environment = {
        {standin::kScriptVariable, m_folder.File(L"script.txt")},
        {standin::kLogVariable, LogPath()},
    };
    // The caller's variables follow the two harness ones.
    environment.insert(environment.end(), m_options.environment.begin(), m_options.environment.end());
    std::vector<wchar_t> block = EnvironmentBlock(environment);
    // Quoted so that a folder path with spaces stays one argument.
    std::wstring commandLine = L"\"" + ExePath() + L"\"";
    if (!m_options.arguments.empty()) commandLine += L" " + m_options.arguments;
    std::wstring directory = m_options.workingDirectory.empty() ? m_folder.Path() : m_options.workingDirectory;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CREATE_UNICODE_ENVIRONMENT because the block is built from wide characters.
    if (!CreateProcessW(ExePath().c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        block.data(), directory.c_str(), &startup, &info)) {
        throw std::runtime_error("cannot start the console");
    }
    // Only the process handle is kept; m_process owns it from here.
    CloseHandle(info.hThread);
    m_process.reset(info.hProcess);
    m_processId = info.dwProcessId;
}

std::wstring ConsoleProcess::ExePath() const {
    if (!m_options.installedFolder.empty()) return m_options.installedFolder + L"\\TessavoMFCDemo.exe";
    if (m_options.program.empty()) return m_folder.File(L"TessavoMFCDemo.exe");
    // find_last_of gives npos for a bare name, and npos + 1 wraps to 0, so "probe.exe" stays whole
    // while "C:\out\probe.exe" yields "probe.exe".
    return m_folder.File(m_options.program.substr(m_options.program.find_last_of(L"\\/") + 1));
}

HWND ConsoleProcess::Window() {
    // A cached handle is reused only while it is still a window; otherwise the process's windows
    // are scanned again until WaitUntil gives up.
    if (m_window != nullptr && IsWindow(m_window)) return m_window;
    WaitUntil([&] {
        for (HWND window : TopLevelWindows(m_processId)) {
            if (ClassName(window) == kDialogClass && WindowText(window) == m_options.title) {
                m_window = window;
                return true;
            }
        }
        return false;
    });
    return m_window;
}

bool ConsoleProcess::WaitUntilShown() {
    return WaitUntil([&] { return Window() != nullptr && IsWindowVisible(m_window); });
}

std::vector<HWND> ConsoleProcess::MessageBoxes() const {
    std::vector<HWND> boxes;
    for (HWND window : TopLevelWindows(m_processId)) {
        if (window != m_window && ClassName(window) == kDialogClass && IsWindowVisible(window) &&
            WindowText(window) != m_options.title) {
            // Example: enumerated as C, B, A, the list becomes A, B, C, so front() is the oldest.
            boxes.insert(boxes.begin(), window);  // EnumWindows lists the newest first
        }
    }
    return boxes;
}

std::optional<MessageBoxWindow> ConsoleProcess::WaitForMessageBox(std::chrono::milliseconds timeout) {
    std::vector<HWND> boxes;
    // The assignment inside the predicate keeps the last scan, so the box returned is the oldest
    // one seen when the wait ended; nullopt on timeout.
    if (!WaitUntil([&] { return !(boxes = MessageBoxes()).empty(); }, timeout)) return std::nullopt;
    return MessageBoxWindow(boxes.front());
}

void ConsoleProcess::ExpectNoMessageBox() {
    for (HWND box : MessageBoxes()) {
        MessageBoxWindow window(box);
        ADD_FAILURE() << "unexpected message box: " << ToUtf8(window.Text());
        // Dismissed after being reported, so later steps are not blocked behind it.
        window.Dismiss();
    }
}

std::wstring ConsoleProcess::ItemText(int id) {
    // Asked, not read: another process's GetWindowText sees only a window's
    // caption, and an edit control keeps its text to itself.
    HWND item = GetDlgItem(Window(), id);
    // Marker texts instead of an empty string, so a failed comparison shows why.
    if (item == nullptr) return L"<no item>";
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(item, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return L"<no answer>";
    // One more than the length, for the terminator that WM_GETTEXT writes; the count it returns
    // leaves the terminator out, so the resize drops it, and a timed-out call leaves copied at 0
    // and gives an empty string.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(item, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                        &copied);
    text.resize(copied);
    return text;
}

void ConsoleProcess::SetItemText(int id, const std::wstring& text) {
    // Sent without a timeout, so this waits until the control has taken the text.
    SendMessageW(GetDlgItem(Window(), id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void ConsoleProcess::Press(int id) {
    // The command carries BN_CLICKED and the control's handle, as a button's own notification
    // does.
    HWND window = Window();
    // Posted, never sent: a handler that shows a box would block this process too.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

bool ConsoleProcess::WaitForStatus(const std::wstring& text) {
    return WaitUntil([&] { return ItemText(IDC_STATUS) == text; });
}

std::vector<LibraryCall> ConsoleProcess::Calls() const {
    std::vector<LibraryCall> calls;
    // The whole log is read again on each call, so a poll sees every line written so far.
    std::istringstream lines(ReadFileBytes(LogPath()));
    std::string line;
    while (std::getline(lines, line)) {
        std::optional<LibraryCall> call = LibraryCall::Parse(line);
        if (call) {
            calls.push_back(*call);
        } else {
            ADD_FAILURE() << "the stand-in's log has a line that is not a call: \"" << line << "\"";
        }
    }
    return calls;
}

std::size_t ConsoleProcess::CallsTo(const std::wstring& entryPoint) const {
    std::size_t count = 0;
    // Each match adds true, that is 1.
    for (const LibraryCall& call : Calls()) count += call.entryPoint == entryPoint;
    return count;
}

bool ConsoleProcess::WaitForCalls(std::size_t count) {
    // Each poll rereads the file and compares its parsed call count.
    return WaitUntil([&] { return Calls().size() >= count; });
}

HWND ConsoleProcess::FindHelper() const {
    for (HWND window : TopLevelWindows(m_processId)) {
        // The first window of the helper's class is returned; null when the process has none yet.
        if (ClassName(window) == standin::kHelperClass) return window;
    }
    return nullptr;
}

bool ConsoleProcess::DropFiles(const std::vector<std::wstring>& paths) {
    HWND helper = nullptr;
    if (!WaitUntil([&] { return (helper = FindHelper()) != nullptr; })) return false;
    std::wstring list;
    // A double-null-terminated list: {"a", "bc"} becomes a\0bc\0\0, 6 characters, so cbData is 12
    // bytes.
    for (const std::wstring& path : paths) list += path + L'\0';
    list += L'\0';
    // dwData carries the console window's handle; WM_COPYDATA copies the bytes into the helper's
    // process.
    COPYDATASTRUCT data{reinterpret_cast<ULONG_PTR>(Window()), static_cast<DWORD>(list.size() * sizeof(wchar_t)),
                        list.data()};
    // True only when the helper answers nonzero.
    return SendMessageW(helper, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) != 0;
}

LRESULT ConsoleProcess::OutstandingDrops() {
    HWND helper = FindHelper();
    // -1 tells a missing helper apart from a count of zero outstanding drops.
    return helper != nullptr ? SendMessageW(helper, standin::kCountHeldDrops, 0, 0) : -1;
}

LRESULT ConsoleProcess::IconHandle(Icon which) {
    HWND helper = FindHelper();
    // wParam is the console window and lParam the icon asked for; 0 when there is no helper.
    return helper != nullptr
               ? SendMessageW(helper, standin::kAskIcon, reinterpret_cast<WPARAM>(Window()), static_cast<LPARAM>(which))
               : 0;
}

bool ConsoleProcess::WaitForExit(std::chrono::milliseconds timeout) {
    // True only on WAIT_OBJECT_0, the process having ended; a timeout gives false.
    return WaitForSingleObject(m_process.get(), static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

DWORD ConsoleProcess::ExitCode() const {
    // STILL_ACTIVE is also what the system reports for a process that has not ended.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(m_process.get(), &code);
    return code;
}

ConsoleOptions StandInOptions(const std::wstring& script) {
    ConsoleOptions options;
    options.library = testpaths::kStandInDll;
    options.script = script;
    return options;
}
