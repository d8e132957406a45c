// One run of brimlok-check.exe as a library developer starts it: arguments,
// a few environment variables of its own, standard output and error caught.
#pragma once

#include "EnvironmentBlock.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

struct CheckerResult {
    DWORD exitCode = STILL_ACTIVE;  // stays so when the run did not end in time
    std::string output;             // UTF-8, as printed
    std::string errors;
    DWORD leftRunning = 0;  // brimlok-check processes (its probe children) that outlived the run
};

class CheckerRun {
public:
    CheckerRun(std::vector<std::wstring> arguments, EnvironmentVariables variables = {});

    CheckerResult Run() const;

private:
    std::wstring CommandLine() const;
    UniqueKernelHandle Start(HANDLE job, HANDLE output, HANDLE errors) const;

    std::vector<std::wstring> m_arguments;
    EnvironmentVariables m_variables;
};
