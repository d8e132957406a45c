#include "FaultCatcher.h"

bool FaultCatcher::Run(int (*call)(), FaultRecord& fault) {
    m_fault = &fault;
    m_faulted = false;
    m_thread = GetCurrentThreadId();
    void* handler = AddVectoredExceptionHandler(TRUE, &FaultCatcher::Handler);
    s_active = this;
    CallFromHere(call);
    s_active = nullptr;
    RemoveVectoredExceptionHandler(handler);
    return m_faulted;
}

// Not inlined, and the call no tail call (its result is kept): this frame,
// where the context was captured, must stay in place until the call returns or faults.
__attribute__((noinline)) void FaultCatcher::CallFromHere(int (*call)()) {
    RtlCaptureContext(&m_resume);
    if (!m_faulted) m_result = call();
}

LONG CALLBACK FaultCatcher::Handler(EXCEPTION_POINTERS* exception) {
    FaultCatcher* active = s_active;
    if (active == nullptr || active->m_faulted || GetCurrentThreadId() != active->m_thread) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    CaptureFault(*exception->ExceptionRecord, *exception->ContextRecord, *active->m_fault);
    active->m_faulted = true;
    *exception->ContextRecord = active->m_resume;
    return EXCEPTION_CONTINUE_EXECUTION;
}

__attribute__((noinline)) void ScrubStack() {
    volatile unsigned char junk[32 * 1024];
    for (unsigned index = 0; index < sizeof junk; ++index) junk[index] = 0xA5;
    junk[0] = junk[sizeof junk - 1];
}
