// The user-interface thread as the framework sees it: it owns the main window.
#pragma once

#include "CCmdTarget.h"

class CWnd;

class CWinThread : public CCmdTarget {
public:
    virtual BOOL InitInstance() = 0;
    virtual int ExitInstance() { return 0; }

    CWnd* m_pMainWnd = nullptr;
};
