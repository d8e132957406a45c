// The user-interface thread as the framework sees it: it owns the main window
// and is the last stop of a command no window handles.
#pragma once

#include "CCmdTarget.h"

class CWnd;

class CWinThread : public CCmdTarget {
public:
    // Registers the object as the program's one user-interface thread.
    CWinThread();
    ~CWinThread() override;

    virtual BOOL InitInstance() = 0;
    virtual int ExitInstance() { return 0; }

    CWnd* m_pMainWnd = nullptr;
};

// The program's user-interface thread object (the application), or null before it exists.
CWinThread* AfxGetThread();
