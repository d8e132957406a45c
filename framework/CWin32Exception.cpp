#include "CWin32Exception.h"

#include "CWinApp.h"
#include "common/NumberText.h"
#include "common/SystemMessage.h"
#include "common/Utf8.h"

#include <optional>
#include <string>

namespace {

std::wstring MessageFor(DWORD error) { return SystemMessage(error).value_or(L"错误 " + DecimalText(error)); }

// The framework's error box: owned by the window whose handler failed, captioned with the application name.
void ErrorBox(HWND owner, const std::wstring& text, UINT type) {
    MessageBoxW(owner, text.c_str(), AfxGetApp()->m_strAppName.c_str(), MB_OK | type);
}

}  // namespace

std::wstring CWin32Exception::GetErrorMessage() const { return MessageFor(Code()); }

void CWin32Exception::ReportError(HWND owner) const {
    // Lack of memory gets the system-modal warning box, as anything else might fail too.
    ErrorBox(owner, MessageFor(Code()), IsOutOfMemory() ? (MB_ICONEXCLAMATION | MB_SYSTEMMODAL) : MB_ICONSTOP);
}

void AfxReportException(HWND owner, const std::exception& error) {
    std::optional<std::wstring> text = FromUtf8(error.what());
    // An exception without a readable text still gets a box that says something.
    if (!text || text->empty()) text = MessageFor(ERROR_INTERNAL_ERROR);
    ErrorBox(owner, *text, MB_ICONSTOP);
}

void AfxThrowLastError() {
    DWORD error = GetLastError();
    throw CWin32Exception(error != ERROR_SUCCESS ? error : ERROR_INVALID_FUNCTION);
}
