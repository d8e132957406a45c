// A variable of this process's environment, read afresh at each call.
#pragma once

#include <string>

// Empty when the variable is not set (or set to nothing).
std::wstring EnvironmentVariable(const wchar_t* name);
