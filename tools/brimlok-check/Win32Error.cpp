/*
 * Exception for a failed system call: runtime_error holds the description in UTF-8, and Message
 * adds the error code and the system's text.
 */
#include "Win32Error.h"

#include "Text.h"
#include "common/SystemMessage.h"
#include "common/Utf8.h"

// The argument is evaluated before the delegated constructor runs, so the code is read before
// ToUtf8 or SystemMessage is called.
Win32Error::Win32Error(const std::wstring& what) : Win32Error(what, GetLastError()) {}

Win32Error::Win32Error(const std::wstring& what, DWORD code)
    : std::runtime_error(ToUtf8(what)),
      m_code(code),
      m_message(what + L" failed: error " + std::to_wstring(code) + L" (" + SystemMessage(code) + L")") {}

std::wstring Win32Error::SystemMessage(DWORD code) { return ::SystemMessage(code).value_or(L"no system message"); }
