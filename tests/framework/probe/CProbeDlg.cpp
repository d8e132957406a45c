#include "CProbeDlg.h"

#include "framework/CWin32Exception.h"

#include <new>
#include <string>

const MessageMapEntry CProbeDlg::messageEntries[] = {
    OnBnClicked<IDC_RAISE_ACCESS_DENIED, &CProbeDlg::OnRaiseAccessDenied>(),
    OnBnClicked<IDC_RAISE_NO_MEMORY, &CProbeDlg::OnRaiseNoMemory>(),
    OnBnClicked<IDC_RAISE_BAD_ALLOC, &CProbeDlg::OnRaiseBadAlloc>(),
    OnBnClicked<IDC_RAISE_LAST_ERROR, &CProbeDlg::OnRaiseLastError>(),
    OnBnClicked<IDC_COUNT, &CProbeDlg::OnCount>(),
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

void CProbeDlg::OnCount() { SetDlgItemText(IDC_COUNTER, std::to_wstring(++m_count).c_str()); }
