// The system's own text for a Win32 error code.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// Without the trailing line break; nothing when the system has no text for
// the code, so each caller says that in its own words.
std::optional<std::wstring> SystemMessage(DWORD code);
