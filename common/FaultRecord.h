// What an exception handler must keep of a fault before the program goes on:
// the exception record's fields, the frames of the stack it happened on, and
// a C++ exception's type and text, all copied into plain storage of the
// caller's, since the stack below the handler is reused right after it.
#pragma once

#include "CxxException.h"

#include <windows.h>

struct FaultRecord {
    DWORD code = 0;
    DWORD flags = 0;
    const void* address = nullptr;
    DWORD parameterCount = 0;
    ULONG_PTR parameters[EXCEPTION_MAXIMUM_PARAMETERS] = {};

    // The code addresses of the stack, innermost first: frames[0] is where the
    // context stood (the faulting instruction, or inside the system's raise
    // for a software exception), the others are return addresses.
    static constexpr int kMaxFrames = 16;
    int frameCount = 0;
    const void* frames[kMaxFrames] = {};

    CxxExceptionSnapshot cxx;
};

// Fills fault from an exception as a handler sees it: a frame handler, a
// vectored handler or an unhandled-exception filter, on the faulting thread.
// Safe there even when the library damaged the heap: it takes no heap and no
// lock of its own, loads nothing, calls no library code, and reads memory
// only after VirtualQuery says it may. The stack is walked from context with
// the system's unwinder on x64 (RtlLookupFunctionEntry, RtlVirtualUnwind; a
// frame without unwind data as a leaf, its return address at [rsp]) and by
// the frame-pointer chain on x86; either stops at the first frame that
// leaves the thread's stack or does not move up it.
void CaptureFault(const EXCEPTION_RECORD& record, const CONTEXT& context, FaultRecord& fault) noexcept;
