// The real console, installed into a folder of its own and driven from this
// process: its window, its controls, its message boxes, its exit.
#pragma once

#include "MessageBoxWindow.h"
#include "TempDir.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ConsoleOptions {
    // The program under test; empty: the console. Its dialog is found by the title.
    std::wstring program;
    std::wstring title = L"Tessavo调试工具";
    // A folder the program is already installed in: run it there, copy nothing.
    std::wstring installedFolder;
    // Installed beside the console as Brimlok.dll; empty: no library.
    std::wstring library;
    // The stand-in library's script (see libraries/stand-in), written as UTF-8.
    std::wstring script;
    // Appended to the command line after the program's name.
    std::wstring arguments;
    // Empty: the console's own folder.
    std::wstring workingDirectory;
    std::vector<std::pair<std::wstring, std::wstring>> environment;
    // Further files copied beside the console: (source, name there).
    std::vector<std::pair<std::wstring, std::wstring>> files;
};

// One line of the stand-in library's call log.
struct LibraryCall {
    std::wstring entryPoint;
    std::wstring capacity;  // "-" when the entry point has none
    std::wstring zeroed;    // "1" when the buffer arrived all zero, "0" when not, "-" when none
    std::optional<std::wstring> path;
};

class ConsoleProcess {
public:
    explicit ConsoleProcess(ConsoleOptions options = {});
    ~ConsoleProcess();
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    const TempDir& Folder() const { return m_folder; }
    std::wstring ExePath() const;
    DWORD ProcessId() const { return m_processId; }

    // The console dialog (found by its title), waiting for it to exist.
    HWND Window();
    // Waits until the console window is visible; false when it never shows.
    bool WaitUntilShown();

    // Visible message boxes of the console's process, oldest first.
    std::vector<HWND> MessageBoxes() const;
    std::optional<MessageBoxWindow> WaitForMessageBox(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Fails the current test if a box is open; dismisses any that are.
    void ExpectNoMessageBox();

    std::wstring ItemText(int id);
    void SetItemText(int id, const std::wstring& text);
    void Press(int id);
    // Waits until the status line reads the text; false when it never does.
    bool WaitForStatus(const std::wstring& text);

    // Lines of the stand-in's call log so far.
    std::vector<LibraryCall> Calls() const;
    // Waits until the log has at least this many lines.
    bool WaitForCalls(std::size_t count);

    // Drops files onto the console through the stand-in's drop helper.
    bool DropFiles(const std::vector<std::wstring>& paths);
    // Drop blocks posted by the helper that are still allocated.
    LRESULT OutstandingDrops();
    enum class Icon { Small = 0, Big = 1, Drag = 2 };
    // The console's icon handle, asked inside its process through the helper.
    LRESULT IconHandle(Icon which);

    bool WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    DWORD ExitCode() const;

private:
    ConsoleOptions m_options;
    TempDir m_folder;
    UniqueKernelHandle m_process;
    DWORD m_processId = 0;
    HWND m_window = nullptr;

    void Install();
    void Launch();
    HWND FindHelper() const;
    std::wstring LogPath() const { return m_folder.File(L"calls.log"); }
};
