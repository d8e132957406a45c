// A window of the framework: its handle and the message-map dispatch.
#pragma once

#include "CCmdTarget.h"

class CWnd : public CCmdTarget {
public:
    ~CWnd() override;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The help topic F1 asks for; 0 when the window has none.
    virtual DWORD GetHelpContext() const { return 0; }

    int GetDlgItemText(int id, wchar_t* text, int capacity) const;
    void SetDlgItemText(int id, const wchar_t* text);
    void SetWindowText(const wchar_t* text);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL IsIconic() const;
    void GetClientRect(RECT* rect) const;
    void DragAcceptFiles(BOOL accept = TRUE);

    const MessageMap* GetMessageMap() const override;
    static const MessageMap messageMap;

    // Handlers' defaults, for a derived handler to pass a message on to.
    void OnPaint();
    void OnDropFiles(HDROP dropInfo);

    HWND m_hWnd = nullptr;

protected:
    // Asks for the system's default processing of the message being handled.
    void Default();

    // Dispatches a message through the map. False asks for default processing.
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

private:
    bool m_defaultRequested = false;
};
