// CNG calls report NTSTATUS values; failures become AreaError with a Win32 code.
#pragma once

#include <windows.h>
#include <bcrypt.h>

namespace reflib {

class CngStatus {
public:
    // Throws a System AreaError naming the operation when the status is a failure.
    static void Check(NTSTATUS status, const wchar_t* operation);
    static bool Succeeded(NTSTATUS status) { return status >= 0; }
};

}  // namespace reflib
