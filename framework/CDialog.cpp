#include "CDialog.h"

#include "CWin32Exception.h"
#include "CWinApp.h"

#include <exception>
#include <new>

namespace {

// The help topics of dialogs start here, plus the template id.
constexpr DWORD kDialogHelpBase = 0x20000;

// Messages whose result a dialog procedure returns itself instead of in DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
    return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_COMPAREITEM ||
           message == WM_VKEYTOITEM || message == WM_CHARTOITEM || message == WM_QUERYDRAGICON;
}

// Runs a handler; no exception of the framework or the standard library
// unwinds through the window manager. False when the handler raised one, which
// has then been reported.
template <class Handler>
bool Guarded(HWND owner, Handler handler) {
    try {
        handler();
        return true;
    } catch (const SystemError& error) {
        CWin32Exception(error).ReportError(owner);
    } catch (const std::bad_alloc&) {
        CWin32Exception(ERROR_NOT_ENOUGH_MEMORY).ReportError(owner);
    } catch (const std::exception& error) {
        AfxReportException(owner, error);
    }
    return false;
}

}  // namespace

const MessageMapEntry CDialog::messageEntries[] = {
    OnCommand<IDOK, &CDialog::OnOK>(),
    OnCommand<IDCANCEL, &CDialog::OnCancel>(),
    OnMessage<WM_HELP, &CDialog::OnHelpMessage>(),
};
const MessageMap CDialog::messageMap{&CWnd::messageMap, messageEntries};

const MessageMap* CDialog::GetMessageMap() const { return &messageMap; }

// The help topic follows the template unless a derived dialog names another.
CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId), m_nIDTemplate(templateId), m_pParentWnd(parent) {}

INT_PTR CDialog::DoModal() {
    const wchar_t* name = MAKEINTRESOURCEW(m_nIDTemplate);
    HINSTANCE module = AfxFindResourceHandle(name, RT_DIALOG);
    HRSRC found = FindResourceW(module, name, RT_DIALOG);
    if (found == nullptr) return -1;
    auto dialogTemplate = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, found)));
    if (dialogTemplate == nullptr) return -1;
    HWND parent = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
    INT_PTR result = DialogBoxIndirectParamW(AfxGetInstanceHandle(), dialogTemplate, parent, &CDialog::DialogProc,
                                             reinterpret_cast<LPARAM>(this));
    m_hWnd = nullptr;
    return result;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

DWORD CDialog::GetHelpContext() const { return kDialogHelpBase + m_nIDHelp; }

LRESULT CDialog::OnHelpMessage(WPARAM, LPARAM) {
    SendMessage(WM_COMMAND, ID_HELP);
    return TRUE;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The object comes with WM_INITDIALOG; nothing is dispatched before it.
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
        dialog->m_hWnd = window;
    } else {
        dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    }
    if (dialog == nullptr) return FALSE;
    return dialog->HandleMessage(message, wParam, lParam);
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        BOOL setFocus = TRUE;
        Guarded(m_hWnd, [&] { setFocus = OnInitDialog(); });
        // The template asks for no position: the framework centres the dialog.
        CenterInWorkArea();
        return setFocus;
    }
    LRESULT result = 0;
    bool handled = true;  // a handler that raised an error has handled its message all the same
    Guarded(m_hWnd, [&] { handled = OnWndMsg(message, wParam, lParam, &result); });
    if (!handled) return FALSE;
    if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
    SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

void CDialog::CenterInWorkArea() {
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    int x = workArea.left + (workArea.right - workArea.left - width) / 2;
    int y = workArea.top + (workArea.bottom - workArea.top - height) / 2;
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
