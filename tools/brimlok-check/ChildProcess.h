// A child process with no window whose standard handles lead nowhere, and that
// inherits no other handle of ours: whatever the library prints or starts
// cannot hold the checker's output open.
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

private:
    UniqueKernelHandle m_process;
};
