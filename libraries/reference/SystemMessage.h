// The system's own text for a Win32 error code.
#pragma once

#include <windows.h>

#include <string>

namespace reflib {

class SystemMessage {
public:
    // One line, without the trailing line break; a generic text when the system has none.
    static std::wstring For(DWORD code);
};

}  // namespace reflib
