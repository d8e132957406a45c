// A dialog of the framework whose handlers raise each kind of error the
// framework reports, and one that shows the dialog still works afterwards.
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
    void OnCount();

    int m_count = 0;
};
