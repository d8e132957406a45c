// Reading windows of another process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Top-level windows of a process, hidden ones too, newest first.
std::vector<HWND> TopLevelWindows(DWORD processId);
std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);
