// Stands in for the file manager: the shell runs it to open a folder, and it
// appends the folder it was asked to open to the file SHELL_RECORDER_LOG names.
#include "common/EnvironmentVariable.h"

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    std::wstring log = EnvironmentVariable(L"SHELL_RECORDER_LOG");
    if (argc < 2 || log.empty()) return 1;
    std::wstring line = std::wstring(argv[1]) + L"\n";
    HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return 0;
}
