// A failed system call: the system's error code and what was being done. The
// one form in which the project's programs carry such a failure; the
// framework's exception is one.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

class SystemError : public std::runtime_error {
public:
    // Takes GetLastError() at once, before anything else can change it.
    explicit SystemError(std::wstring doing);
    // what() is "<doing> failed: error <code>" in UTF-8; the system's text is looked up only when asked for.
    SystemError(std::wstring doing, DWORD code);

    DWORD Code() const noexcept { return m_code; }
    // What was being done: the call and what it was made on, e.g. "CreateFileW C:\\a.txt".
    const std::wstring& Doing() const noexcept { return m_doing; }
    // "<doing> failed: error <code> (<the system's text>)", for logs and reports in English.
    std::wstring Message() const;

    // The system's text for a code, without the trailing line break; "no system message" when it has none.
    static std::wstring TextFor(DWORD code);

private:
    std::wstring m_doing;
    DWORD m_code;
};
