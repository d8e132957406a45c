#include "CWin32Exception.h"

#include "CWinApp.h"

#include <string>

namespace {

std::wstring SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message;
    if (length != 0) message.assign(text, length);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
    if (message.empty()) message = L"错误 " + std::to_wstring(error);
    return message;
}

}  // namespace

std::wstring CWin32Exception::GetErrorMessage() const { return SystemMessage(m_error); }

void CWin32Exception::ReportError(HWND owner) const {
    // Lack of memory gets the system-modal warning box, as anything else might fail too.
    UINT type = IsOutOfMemory() ? (MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL) : (MB_OK | MB_ICONSTOP);
    MessageBoxW(owner, GetErrorMessage().c_str(), AfxGetApp()->m_pszAppName.c_str(), type);
}

void AfxThrowLastError() {
    DWORD error = GetLastError();
    throw CWin32Exception(error != ERROR_SUCCESS ? error : ERROR_INVALID_FUNCTION);
}
