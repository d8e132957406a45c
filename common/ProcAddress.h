// A function a module exports, with its type: GetProcAddress gives an untyped
// pointer, and the function's declaration gives the type to call it by.
#pragma once

#include <windows.h>

// The one cast from GetProcAddress's result; null stays null.
template <class Function>
Function AsFunction(FARPROC found) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// Null when the module does not export the name (GetLastError then says why).
template <class Function>
Function ProcAddress(HMODULE module, const char* name) {
    return AsFunction<Function>(GetProcAddress(module, name));
}
