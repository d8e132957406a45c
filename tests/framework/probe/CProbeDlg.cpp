#include "CProbeDlg.h"

#include "framework/CWin32Exception.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

const MessageMapEntry CProbeDlg::messageEntries[] = {
    OnBnClicked<IDC_RAISE_ACCESS_DENIED, &CProbeDlg::OnRaiseAccessDenied>(),
    OnBnClicked<IDC_RAISE_NO_MEMORY, &CProbeDlg::OnRaiseNoMemory>(),
    OnBnClicked<IDC_RAISE_BAD_ALLOC, &CProbeDlg::OnRaiseBadAlloc>(),
    OnBnClicked<IDC_RAISE_LAST_ERROR, &CProbeDlg::OnRaiseLastError>(),
    OnBnClicked<IDC_COUNT, &CProbeDlg::OnCount>(),
    OnBnClicked<IDC_TERMINATE_OUT_OF_RANGE, &CProbeDlg::OnTerminateOutOfRange>(),
    OnBnClicked<IDC_TERMINATE_WIN32_ERROR, &CProbeDlg::OnTerminateWin32Error>(),
    OnBnClicked<IDC_TERMINATE_NO_EXCEPTION, &CProbeDlg::OnTerminateNoException>(),
    OnBnClicked<IDC_ESCAPE_HANDLER, &CProbeDlg::OnEscapeHandler>(),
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

// An exception that reaches a function that lets none pass: the runtime ends the program.
void CProbeDlg::OnTerminateOutOfRange() {
    std::vector<int> empty;
    [&]() noexcept { return empty.at(static_cast<std::size_t>(m_count) + 1); }();
}

void CProbeDlg::OnTerminateWin32Error() {
    []() noexcept {
        SetLastError(ERROR_ACCESS_DENIED);
        AfxThrowLastError();
    }();
}

void CProbeDlg::OnTerminateNoException() { std::terminate(); }

// An exception the framework does not report, thrown through the window manager.
void CProbeDlg::OnEscapeHandler() { throw std::runtime_error("probe: nobody catches this"); }
