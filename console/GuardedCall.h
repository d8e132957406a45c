// One call into the library with a frame of its own around it: an exception
// that would leave the callee is recorded, and the call returns to its caller
// as if the callee had returned; whatever the callee left changed of the
// caller's state (registers, flags, floating-point control, stack pointer) is
// put back and recorded.
#pragma once

#include "common/FaultRecord.h"

#include <windows.h>

#include <cstddef>

// What a callee that returned normally left changed; the frame has restored
// all of it by the time the call returns. Read by the frame's assembly at
// fixed offsets (checked in GuardedCall.cpp).
struct CallerStateChange {
    LONG_PTR stackShift = 0;  // the stack pointer returned minus the one expected, in bytes
    ULONG_PTR flags = 0;      // the flags register as returned (the direction flag is bit 10)
    DWORD mxcsrBefore = 0;    // SSE control and status
    DWORD mxcsrAfter = 0;
    WORD x87Before = 0;  // x87 control word
    WORD x87After = 0;
    DWORD changedRegisters = 0;  // one bit a callee-saved register, in the order of CalleeSavedRegisterName
};

struct GuardedCallRecord {
    CallerStateChange change;
    FaultRecord fault;
};

// A library entry point and up to three integer or pointer arguments, called
// straight from the guard frame, so that what it does to the stack pointer is
// seen by the frame and not by compiled code between them.
struct LibraryCall {
    const void* function = nullptr;
    ULONG_PTR arguments[3] = {};
};

// False when the callee let an exception out; record.fault then describes it.
// True when it returned; record.change then says what it left changed.
bool CallGuarded(const LibraryCall& call, GuardedCallRecord& record);

// "RBX" for bit 0 of changedRegisters; null past the last.
const wchar_t* CalleeSavedRegisterName(unsigned bit);

// Puts a guard page near the bottom of this thread's stack with room below it
// for the handlers, as the C runtime's _resetstkoflw does after an overflow:
// done before each guarded call, so every overflow is caught, not only the
// first. False when there is no room for it.
bool ArmStackGuardPage();
