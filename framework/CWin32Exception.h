// The framework's exception: a platform error code raised by a handler. The
// dialog procedure catches it and reports it in the framework's error box.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

class CWin32Exception {
public:
    explicit CWin32Exception(DWORD error) : m_error(error) {}
    bool IsOutOfMemory() const { return m_error == ERROR_NOT_ENOUGH_MEMORY || m_error == ERROR_OUTOFMEMORY; }

    // The system's message for the error code, or the code itself when there is none.
    std::wstring GetErrorMessage() const;
    // That message in the framework's error box.
    void ReportError(HWND owner) const;

private:
    DWORD m_error;
};

[[noreturn]] void AfxThrowLastError();

// Reports an exception of the standard library in the same error box, with its
// own text read as UTF-8 (as this program writes its texts); the system's
// "internal error" text when it has none that reads.
void AfxReportException(HWND owner, const std::exception& error);
