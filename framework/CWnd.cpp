#include "CWnd.h"

#include "CWinThread.h"

const MessageMap CWnd::messageMap{&CCmdTarget::messageMap};

const MessageMap* CWnd::GetMessageMap() const { return &messageMap; }

CWnd::~CWnd() {
    // The main window pointer must not outlive the window object.
    CWinThread* thread = AfxGetThread();
    if (thread != nullptr && thread->m_pMainWnd == this) thread->m_pMainWnd = nullptr;
}

int CWnd::GetDlgItemText(int id, wchar_t* text, int capacity) const {
    return static_cast<int>(::GetDlgItemTextW(m_hWnd, id, text, capacity));
}

void CWnd::SetDlgItemText(int id, const wchar_t* text) { ::SetDlgItemTextW(m_hWnd, id, text); }

void CWnd::SetWindowText(const wchar_t* text) { ::SetWindowTextW(m_hWnd, text); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }

void CWnd::GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }

void CWnd::DragAcceptFiles(BOOL accept) { ::DragAcceptFiles(m_hWnd, accept); }

void CWnd::Default() { m_defaultRequested = true; }

void CWnd::OnPaint() { Default(); }

// The drop handle is the receiver's to release; releasing it here means a drop leaks nothing.
void CWnd::OnDropFiles(HDROP dropInfo) { ::DragFinish(dropInfo); }

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        // Commands go to the window's map first, then to the thread's (the application's).
        UINT id = LOWORD(wParam);
        UINT code = HIWORD(wParam);
        *result = 0;
        if (OnCmdMsg(id, code)) return true;
        CWinThread* thread = AfxGetThread();
        return thread != nullptr && thread->OnCmdMsg(id, code);
    }
    const MessageMapEntry* entry = GetMessageMap()->Find(message, 0, 0);
    if (entry == nullptr) return false;
    // Saved and restored, so a handler that sends a message to its own window stays correct.
    bool outerDefault = m_defaultRequested;
    m_defaultRequested = false;
    *result = entry->thunk(*this, wParam, lParam);
    bool handled = !m_defaultRequested;
    m_defaultRequested = outerDefault;
    return handled;
}
