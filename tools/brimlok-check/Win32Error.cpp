#include "Win32Error.h"

#include "Text.h"
#include "common/Utf8.h"

Win32Error::Win32Error(const std::wstring& what) : Win32Error(what, GetLastError()) {}

Win32Error::Win32Error(const std::wstring& what, DWORD code)
    : std::runtime_error(ToUtf8(what)),
      m_code(code),
      m_message(what + L" failed: error " + std::to_wstring(code) + L" (" + SystemMessage(code) + L")") {}

std::wstring Win32Error::SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0) return L"no system message";
    std::wstring message(buffer, length);
    LocalFree(buffer);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    return message;
}
