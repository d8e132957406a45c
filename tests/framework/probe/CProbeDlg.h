// A dialog of the framework whose handlers raise each kind of error the
// framework reports, one that shows the dialog still works afterwards, and
// ones that make the C++ runtime end the program, and two messages whose
// handlers nest.
#pragma once

#include "ProbeResource.h"
#include "framework/CDialogEx.h"

class CProbeDlg : public CDialogEx {
public:
    CProbeDlg() : CDialogEx(IDD_PROBE) {}

    const MessageMap* GetMessageMap() const override;
    static const MessageMap messageMap;

private:
    static const MessageMapEntry messageEntries[];

    void OnRaiseAccessDenied();
    void OnRaiseNoMemory();
    void OnRaiseBadAlloc();
    void OnRaiseLastError();
    void OnRaiseStandard();
    void OnRaiseWithoutText();
    void OnRaiseHelperError();
    void OnCount();
    void OnTerminateOutOfRange();
    void OnTerminateWin32Error();
    void OnTerminateNoException();
    void OnEscapeHandler();
    LRESULT OnOuter(WPARAM, LPARAM);
    LRESULT OnInner(WPARAM, LPARAM);

    int m_count = 0;
};
