// A child process with no window whose standard input and output lead
// nowhere, whose standard error goes to a file of its own (an assertion's
// text), and that inherits no other handle of ours: whatever the library
// prints or starts cannot hold the checker's output open.
#pragma once

#include "common/UniqueHandle.h"

#include <optional>
#include <string>

class ChildProcess {
public:
    ChildProcess(std::wstring commandLine, const std::wstring& errorPath);

    // The exit code, or nothing when it still runs after the given time.
    std::optional<DWORD> Wait(DWORD milliseconds) const;
    void Kill() const;

private:
    UniqueKernelHandle m_process;
};
