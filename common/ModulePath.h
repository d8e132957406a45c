// The full path of a loaded module's file, however long.
#pragma once

#include <windows.h>

#include <string>

// Null: the program's own. Empty when the system cannot say (GetLastError says why).
std::wstring ModulePath(HMODULE module);
