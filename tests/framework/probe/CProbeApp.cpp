/*
 * Runs the probe dialog as the main window modally, then ends.
 */
#include "CProbeApp.h"

#include "CProbeDlg.h"

CProbeApp theProbeApp;

BOOL CProbeApp::InitInstance() {
    CWinApp::InitInstance();
    CProbeDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    return FALSE;
}
