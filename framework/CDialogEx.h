// The dialog class the console derives from; it behaves as CDialog.
#pragma once

#include "CDialog.h"

class CDialogEx : public CDialog {
public:
    using CDialog::CDialog;

    const MessageMap* GetMessageMap() const override;
    static const MessageMap messageMap;
};
