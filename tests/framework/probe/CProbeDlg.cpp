#include "CProbeDlg.h"

#include "common/TempFolder.h"
#include "framework/CWin32Exception.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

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
    OnCommand<IDC_RAISE_HELPER_ERROR, &CProbeDlg::OnRaiseHelperError>(),
    OnCommand<IDC_COUNT, &CProbeDlg::OnCount>(),
    OnCommand<IDC_TERMINATE_OUT_OF_RANGE, &CProbeDlg::OnTerminateOutOfRange>(),
    OnCommand<IDC_TERMINATE_WIN32_ERROR, &CProbeDlg::OnTerminateWin32Error>(),
    OnCommand<IDC_TERMINATE_NO_EXCEPTION, &CProbeDlg::OnTerminateNoException>(),
    OnCommand<IDC_ESCAPE_HANDLER, &CProbeDlg::OnEscapeHandler>(),
    OnMessage<WM_PROBE_OUTER, &CProbeDlg::OnOuter>(),
    OnMessage<WM_PROBE_INNER, &CProbeDlg::OnInner>(),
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

// A failure of one of the project's shared helpers, as a handler would meet it: no such folder to make one in.
void CProbeDlg::OnRaiseHelperError() { TempFolder folder(L"no-such-folder\\probe-"); }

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

// An exception the framework does not report (neither its own nor a standard one), thrown through the window manager.
void CProbeDlg::OnEscapeHandler() { throw 7; }

// Handled here, though a message sent meanwhile asked for default processing of its own.
LRESULT CProbeDlg::OnOuter(WPARAM, LPARAM) {
    SendMessage(WM_PROBE_INNER);
    return PROBE_OUTER_RESULT;
}

LRESULT CProbeDlg::OnInner(WPARAM, LPARAM) {
    Default();
    return 0;
}
