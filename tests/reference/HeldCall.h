// One entry point of the test build of Brimlok.dll, run by the helper in a
// process of its own and held at a named step (libraries/reference/TestHook.h)
// until the test lets it go: a second call then runs at exactly that point.
#pragma once

#include "common/UniqueHandle.h"

#include <string>

namespace reftest {

class HeldCall {
public:
    static constexpr unsigned kDeadline = 30000;

    // command: "encrypt" or "decrypt". With letGo the step is only reported, never waited at.
    HeldCall(const std::wstring& command, const std::wstring& file, const wchar_t* step, bool letGo = false);
    ~HeldCall();
    HeldCall(const HeldCall&) = delete;
    HeldCall& operator=(const HeldCall&) = delete;

    // Whether the call reached its step (false when it ended first or the deadline passed).
    bool Reached(unsigned milliseconds = kDeadline) const;
    void LetGo() const;
    // The helper's exit code (0: the call succeeded), -1 when it did not end in time.
    long Finish() const;
    HANDLE process() const { return m_process.get(); }

private:
    UniqueKernelHandle m_reached;
    UniqueKernelHandle m_go;
    UniqueKernelHandle m_process;
};

}  // namespace reftest
