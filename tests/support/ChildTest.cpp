/*
 * Starts this test program again with a filter naming one test, waits up to a deadline and reports
 * how the child ended.
 */
#include "ChildTest.h"

#include "common/UniqueHandle.h"

DWORD RunChildTest(const char* test, DWORD timeoutMs, std::wstring program) {
    if (program.empty()) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        program = self;
    }
    std::wstring filter;
    // Each byte is widened to one wide character as it is, which carries an ASCII test name
    // unchanged.
    for (const char* at = test; *at != '\0'; ++at) filter.push_back(static_cast<unsigned char>(*at));
    std::wstring command = L"\"" + program + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + filter;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return GetLastError();
    }
    // Both handles are closed on every return from here on; CreateProcessW fills them only when it
    // succeeds.
    UniqueKernelHandle processHandle(process.hProcess);
    UniqueKernelHandle threadHandle(process.hThread);
    DWORD exitCode = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exitCode);
    } else {
        // A child still running at the deadline is ended, and exitCode stays STILL_ACTIVE to say
        // so.
        TerminateProcess(process.hProcess, 1);
    }
    return exitCode;
}
