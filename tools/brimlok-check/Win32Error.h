// A failed system call, with the call's name and the system's own message.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

class Win32Error : public std::runtime_error {
public:
    // Takes GetLastError() at the point of failure.
    explicit Win32Error(const std::wstring& what);
    Win32Error(const std::wstring& what, DWORD code);

    DWORD Code() const { return m_code; }
    const std::wstring& Message() const { return m_message; }

    // The system's text for a Win32 error code, without the trailing line break.
    static std::wstring SystemMessage(DWORD code);

private:
    DWORD m_code;
    std::wstring m_message;
};
