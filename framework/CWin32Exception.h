// The framework's exception: a platform error code raised by a handler. The
// dialog procedure catches it, and any other SystemError of the project's
// helpers, and reports it in the framework's error box.
#pragma once

#include "common/SystemError.h"

#include <windows.h>

#include <exception>
#include <string>
#include <utility>

class CWin32Exception : public SystemError {
public:
    explicit CWin32Exception(DWORD error, std::wstring doing = L"a system call")
        : SystemError(std::move(doing), error) {}
    explicit CWin32Exception(const SystemError& error) : SystemError(error) {}
    bool IsOutOfMemory() const { return Code() == ERROR_NOT_ENOUGH_MEMORY || Code() == ERROR_OUTOFMEMORY; }

    // The system's message for the error code, or the code itself when there is none.
    std::wstring GetErrorMessage() const;
    // That message in the framework's error box.
    void ReportError(HWND owner) const;
};

// Takes GetLastError() (ERROR_INVALID_FUNCTION when the failed call set none).
[[noreturn]] void AfxThrowLastError();

// Reports an exception of the standard library in the same error box, with its
// own text read as UTF-8 (as this program writes its texts); the system's
// "internal error" text when it has none that reads.
void AfxReportException(HWND owner, const std::exception& error);
