// One call into the library with a frame handler of its own around it: an
// exception that would leave the callee is recorded, and the call returns to
// its caller as if the callee had returned.
#pragma once

#include <windows.h>

// What the frame handler saw: a copy of the exception record's fields.
struct CalleeFault {
    DWORD code = 0;
    DWORD flags = 0;
    const void* address = nullptr;
    DWORD parameterCount = 0;
    ULONG_PTR parameters[EXCEPTION_MAXIMUM_PARAMETERS] = {};
};

using GuardedCallee = void (*)(void* argument);

// False when the callee let an exception out; fault then describes it.
bool CallGuarded(GuardedCallee callee, void* argument, CalleeFault& fault);

// Puts a guard page near the bottom of this thread's stack with room below it
// for the handlers, as the C runtime's _resetstkoflw does after an overflow:
// done before each guarded call, so every overflow is caught, not only the
// first. False when there is no room for it.
bool ArmStackGuardPage();
