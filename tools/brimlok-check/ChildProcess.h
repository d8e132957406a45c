// A child process with no window whose standard input and output lead
// nowhere, whose standard error comes back through a pipe (an assertion's
// text), and that inherits no other handle of ours: whatever the library
// prints or starts cannot hold the checker's output or its folder open. A
// pipe, not a file: a process the child starts in turn (Wine's desktop
// process, when the library makes the first window) may keep the handle.
#pragma once

#include "common/UniqueHandle.h"

#include <optional>
#include <string>

class ChildProcess {
public:
    explicit ChildProcess(std::wstring commandLine);

    // The exit code, or nothing when it still runs after the given time.
    std::optional<DWORD> Wait(DWORD milliseconds) const;
    void Kill() const;
    // What it wrote to its standard error since the last call, without waiting for more.
    std::string ReadErrors() const;

private:
    UniqueKernelHandle m_process;
    UniqueKernelHandle m_errors;  // the pipe's end the checker reads
};
