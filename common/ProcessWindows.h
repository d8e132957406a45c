// The top-level windows of a process, as another process finds them: the
// tests and the benchmark look for the console's dialog and boxes so.
#pragma once

#include <windows.h>

#include <vector>

// Hidden ones too, newest first (the order EnumWindows gives).
std::vector<HWND> TopLevelWindows(DWORD processId);
