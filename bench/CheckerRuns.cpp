/*
 * Times the release's checker from process start to exit, once against the release's library and
 * once with --help, the two alternating in every round. Both sets go into one row, whose target is
 * a median library run of at most 10 s.
 */
#include "CheckerRuns.h"

#include "BenchCommon.h"
#include "Samples.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <cstdio>

namespace bench {
namespace {

// Seconds one run of a program takes to its end, its output thrown away.
double RunSeconds(const std::wstring& commandLine) {
    // Inheritable, and CreateProcessW passes TRUE for inheritance, so the child receives this NUL
    // handle.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    UniqueKernelHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inheritable, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    // All three standard streams go to NUL, so the child's output is thrown away.
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.get();
    std::wstring line = commandLine;
    PROCESS_INFORMATION process{};
    // The pause comes before the clock starts, as it does in Timed.
    Sleep(kPauseMs);
    double start = Seconds();
    // The measured span covers process creation through process exit.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process)) {
        std::fwprintf(stderr, L"cannot start %ls\n", commandLine.c_str());
        ExitProcess(4);
    }
    CloseHandle(process.hThread);
    UniqueKernelHandle owned(process.hProcess);
    WaitForSingleObject(owned.get(), INFINITE);
    return Seconds() - start;
}

}  // namespace

// A default run of the checker against the release's library, as a library's CI job makes it.
void CheckerRuns(const std::wstring& release, int rounds, Table& table) {
    // The path is quoted so that a release folder containing spaces stays a single argument.
    std::wstring checker = L"\"" + release + L"\\brimlok-check.exe\"";
    Samples runs, help;
    for (int round = 0; round < rounds; ++round) {
        runs.Add(RunSeconds(checker + L" \"" + release + L"\\Brimlok.dll\""));
        help.Add(RunSeconds(checker + L" --help"));
    }
    table.Add({"brimlok-check default run, reference library", runs, "brimlok-check --help", help, "s", "<= 10 s",
               runs.Median() <= 10});
}

}  // namespace bench
