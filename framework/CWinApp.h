// The application object: there is exactly one, constructed before the entry
// point runs, and its InitInstance is the whole life of the program.
#pragma once

#include "CWinThread.h"
#include "common/UniqueHandle.h"

#include <memory>
#include <string>

class CMFCVisualManager;
struct CRuntimeClass;

class CWinApp : public CWinThread {
public:
    explicit CWinApp(const wchar_t* appName = nullptr);
    ~CWinApp() override;

    // Takes resources from a satellite library beside the executable when one is there.
    BOOL InitInstance() override;

    const MessageMap* GetMessageMap() const override;
    static const MessageMap messageMap;

    // Names the profile location; nothing is written there.
    void SetRegistryKey(const wchar_t* registryKey);

    // Asks the system help viewer for the main window's help topic.
    void OnHelp();
    virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);

    // Called by the entry point before InitInstance.
    void Initialize(HINSTANCE instance);

    HINSTANCE m_hInstance = nullptr;
    HINSTANCE m_hResource = nullptr;  // satellite library, or the executable
    std::wstring m_pszAppName;        // executable base name unless given
    std::wstring m_pszExeName;
    std::wstring m_pszHelpFilePath;  // executable path with the extension .HLP
    std::wstring m_pszRegistryKey;
    std::wstring m_pszProfileName;

    // The visual manager made by CMFCVisualManager::SetDefaultManager.
    std::unique_ptr<CMFCVisualManager> m_visualManager;

private:
    std::wstring m_executableStem;  // the executable's path without its extension
    UniqueModule m_satellite;
    HMODULE LoadSatellite() const;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// The module that holds a resource: the satellite library first, then the executable.
HINSTANCE AfxFindResourceHandle(const wchar_t* name, const wchar_t* type);

// The framework message box: caption the application name, owned by the main
// window, the warning icon unless the type names another.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK);
