// A modal dialog made from a dialog template resource.
#pragma once

#include "CWnd.h"

class CDialog : public CWnd {
public:
    CDialog(UINT templateId, CWnd* parent = nullptr);

    // Runs the dialog until it ends; the value it ended with, or -1 when it could not start.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    DWORD GetHelpContext() const override;

    const MessageMap* GetMessageMap() const override;
    static const MessageMap messageMap;

    UINT m_nIDHelp;  // the help topic, less the dialogs' help base

private:
    static const MessageMapEntry messageEntries[];
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CenterInWorkArea();
    // F1: the help command, routed like any other command.
    LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
};
