// The top-level windows of a process, as another process finds them: the
// tests and the benchmark look for the console's dialog and boxes so, and
// read a box's text by the id the system gives it.
#pragma once

#include <windows.h>

#include <vector>

// Hidden ones too, newest first (the order EnumWindows gives).
std::vector<HWND> TopLevelWindows(DWORD processId);

// The text control of a system message box: the 16-bit id 0xFFFF (-1 as a WORD).
inline constexpr int kMessageBoxTextId = 0xFFFF;
