/*
 * Starts the reference helper with given arguments, retrying refused starts every 100 ms until
 * kStartDeadlineMilliseconds have passed. Run builds on Start and turns the child's end into its
 * exit code.
 */
#include "HelperProcess.h"

#include "ReferencePaths.h"

#include <windows.h>

namespace reftest {

UniqueKernelHandle HelperProcess::Start(const std::wstring& arguments) {
    ULONGLONG deadline = GetTickCount64() + kStartDeadlineMilliseconds;
    for (;;) {
        // Rebuilt on every attempt because CreateProcessW may write into the command-line buffer
        // it is given.
        std::wstring line = Quoted(referencepaths::kHelper) + L" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                           &process)) {
            // Only the process handle is needed; the thread handle is closed at once.
            CloseHandle(process.hThread);
            return UniqueKernelHandle(process.hProcess);
        }
        if (GetTickCount64() > deadline) return nullptr;
        Sleep(100);
    }
}

long HelperProcess::Run(const std::wstring& arguments, unsigned timeoutMilliseconds) {
    UniqueKernelHandle child = Start(arguments);
    // The child handle is closed on return in every case.
    if (!child || WaitForSingleObject(child.get(), timeoutMilliseconds) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(child.get(), &code);
    return static_cast<long>(code);
}

}  // namespace reftest
