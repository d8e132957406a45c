// The real console, installed into a folder of its own and driven from this
// process: its window, its controls, its message boxes, its exit.
#pragma once

#include "EnvironmentBlock.h"
#include "LibraryCall.h"
#include "MessageBoxWindow.h"
#include "TestFiles.h"
#include "common/TempFolder.h"
#include "common/UniqueHandle.h"
#include "libraries/stand-in/Protocol.h"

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
    EnvironmentVariables environment;
    // Further files copied beside the console: (source, name there).
    std::vector<std::pair<std::wstring, std::wstring>> files;
};

// The console with the stand-in library beside it, following the script.
ConsoleOptions StandInOptions(const std::wstring& script);

class ConsoleProcess {
public:
    explicit ConsoleProcess(ConsoleOptions options = {});
    ~ConsoleProcess();
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    const TempFolder& Folder() const { return m_folder; }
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

    // The stand-in's calls logged so far; a line that does not parse fails the current test.
    std::vector<LibraryCall> Calls() const;
    // How many of those calls went to the entry point.
    std::size_t CallsTo(const std::wstring& entryPoint) const;
    // Waits until the log has at least this many lines.
    bool WaitForCalls(std::size_t count);

    // Drops files onto the console through the stand-in's drop helper.
    bool DropFiles(const std::vector<std::wstring>& paths);
    // Drop blocks posted by the helper that are still allocated.
    LRESULT OutstandingDrops();
    using Icon = standin::HelperIcon;
    // The console's icon handle, asked inside its process through the helper.
    LRESULT IconHandle(Icon which);

    bool WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    DWORD ExitCode() const;

private:
    ConsoleOptions m_options;
    TempFolder m_folder;
    UniqueKernelHandle m_process;
    DWORD m_processId = 0;
    HWND m_window = nullptr;

    void Install();
    void Launch();
    HWND FindHelper() const;
    std::wstring LogPath() const { return m_folder.File(L"calls.log"); }
};
