#include "CProbeDlg.h"

#include "framework/CWin32Exception.h"

#include <new>
#include <stdexcept>
#include <string>

namespace {

// An exception whose what() is empty.
struct Untold : std::exception {
    const char* what() const noexcept override { return ""; }
};

}  // namespace

const MessageMapEntry CProbeDlg::messageEntries[] = {
    OnCommand<IDC_RAISE_ACCESS_DENIED, &CProbeDlg::OnRaiseAccessDenied>(),
    OnCommand<IDC_RAISE_NO_MEMORY, &CProbeDlg::OnRaiseNoMemory>(),
    OnCommand<IDC_RAISE_BAD_ALLOC, &CProbeDlg::OnRaiseBadAlloc>(),
    OnCommand<IDC_RAISE_LAST_ERROR, &CProbeDlg::OnRaiseLastError>(),
    OnCommand<IDC_RAISE_STANDARD, &CProbeDlg::OnRaiseStandard>(),
    OnCommand<IDC_RAISE_WITHOUT_TEXT, &CProbeDlg::OnRaiseWithoutText>(),
    OnCommand<IDC_COUNT, &CProbeDlg::OnCount>(),
};
const MessageMap CProbeDlg::messageMap{&CDialogEx::messageMap, messageEntries};

const MessageMap* CProbeDlg::GetMessageMap() const { return &messageMap; }

void CProbeDlg::OnRaiseAccessDenied() { throw CWin32Exception(ERROR_ACCESS_DENIED); }

void CProbeDlg::OnRaiseNoMemory() { throw CWin32Exception(ERROR_NOT_ENOUGH_MEMORY); }

void CProbeDlg::OnRaiseBadAlloc() { throw std::bad_alloc(); }

void CProbeDlg::OnRaiseLastError() {
    SetLastError(ERROR_FILE_NOT_FOUND);
    AfxThrowLastError();
}

void CProbeDlg::OnRaiseStandard() { throw std::out_of_range("探针：索引 7 越界"); }

void CProbeDlg::OnRaiseWithoutText() { throw Untold(); }

void CProbeDlg::OnCount() { SetDlgItemText(IDC_COUNTER, std::to_wstring(++m_count).c_str()); }
