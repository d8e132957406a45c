// Runs a call of the fault library and keeps what CaptureFault made of its
// fault, as a guard would: a vectored handler of the test's own takes the
// exception first, on this thread only, captures it, and resumes where the
// call was made from (the context captured right before it), so the stack
// below is reused at once.
#pragma once

#include "common/FaultRecord.h"

#include <windows.h>

class FaultCatcher {
public:
    // True when the call faulted; fault then holds the capture.
    bool Run(int (*call)(), FaultRecord& fault);

private:
    static LONG CALLBACK Handler(EXCEPTION_POINTERS* exception);
    void CallFromHere(int (*call)());

    // The handler takes no context argument, so the one catcher running is found here.
    static inline FaultCatcher* s_active = nullptr;

    CONTEXT m_resume{};
    volatile bool m_faulted = false;
    volatile int m_result = 0;
    FaultRecord* m_fault = nullptr;
    DWORD m_thread = 0;
};

// Writes over a good stretch of the stack below the caller, as whatever runs
// next would: a capture must not depend on what the faulting call left there.
void ScrubStack();
