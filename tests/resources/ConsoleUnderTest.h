// The executable whose resources are checked: the 64-bit console of this
// build, or the one CONSOLE_EXE names (the 32-bit build, which cannot run here
// but whose resources a 64-bit program can read).
#pragma once

#include "TestPaths.h"

#include <cstdlib>
#include <string>

inline const wchar_t* ConsoleUnderTest() {
    static const std::wstring path = [] {
        const wchar_t* chosen = _wgetenv(L"CONSOLE_EXE");
        return std::wstring(chosen != nullptr && *chosen != L'\0' ? chosen : testpaths::kConsoleExe);
    }();
    return path.c_str();
}
