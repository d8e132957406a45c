/*
 * Routes ID_HELP to the base class's help handler and, at start, runs the console dialog modally,
 * then frees the shell manager and the control bars.
 */
#include "CTessavoMFCDemoApp.h"

#include "console/CTessavoMFCDemoDlg.h"
#include "framework/CMFCVisualManager.h"
#include "framework/CShellManager.h"

#include <memory>

// The one global: the framework's entry point finds it.
CTessavoMFCDemoApp theApp;

const MessageMapEntry CTessavoMFCDemoApp::messageEntries[] = {
    OnCommand<ID_HELP, &CWinApp::OnHelp>(),
};
const MessageMap CTessavoMFCDemoApp::messageMap{&CWinApp::messageMap, messageEntries};

const MessageMap* CTessavoMFCDemoApp::GetMessageMap() const { return &messageMap; }

CTessavoMFCDemoApp::CTessavoMFCDemoApp() = default;

CTessavoMFCDemoApp::~CTessavoMFCDemoApp() = default;

BOOL CTessavoMFCDemoApp::InitInstance() {
    CWinApp::InitInstance();
    auto shellManager = std::make_unique<CShellManager>();
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
    SetRegistryKey(L"应用程序向导生成的本地应用程序");

    CTessavoMFCDemoDlg console;
    // m_pMainWnd points at a dialog on the stack, so it stays valid only until InitInstance
    // returns.
    m_pMainWnd = &console;
    console.DoModal();

    // The shell manager is freed only after DoModal returns, so it lasts for the whole console
    // run.
    shellManager.reset();
    ControlBarCleanUp();
    return FALSE;
}
