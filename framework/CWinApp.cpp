/*
 * Sets up the application object. Initialize derives the name, the help file path and the
 * executable stem from the module path. InitInstance then takes resources from a language
 * satellite when one loads. Help requests and message boxes use the main window, when there is
 * one, as owner, and the Afx functions reach the object through the registered thread.
 */
#include "CWinApp.h"

#include "CWnd.h"
#include "common/ModulePath.h"

#include <vector>

namespace {

std::vector<LANGID> PreferredUiLanguages() {
    std::vector<LANGID> languages;
    ULONG count = 0;
    ULONG size = 0;
    // The first call only measures the list; the second fills it with hex language ids, each
    // null-terminated, and an empty string at the end.
    if (GetUserPreferredUILanguages(MUI_LANGUAGE_ID, &count, nullptr, &size) && size > 0) {
        std::vector<wchar_t> ids(size);
        if (GetUserPreferredUILanguages(MUI_LANGUAGE_ID, &count, ids.data(), &size)) {
            for (const wchar_t* id = ids.data(); *id != L'\0'; id += wcslen(id) + 1) {
                languages.push_back(static_cast<LANGID>(wcstoul(id, nullptr, 16)));
            }
        }
    }
    // With no preferred languages read, the default UI language is the only candidate.
    if (languages.empty()) languages.push_back(GetUserDefaultUILanguage());
    return languages;
}

std::wstring LanguageAbbreviation(LANGID language) {
    wchar_t abbreviation[16] = {};
    if (GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_SABBREVLANGNAME, abbreviation, 16) == 0) return {};
    return abbreviation;
}

}  // namespace

// The framework's application has no rows; an application maps ID_HELP to OnHelp itself.
const MessageMap CWinApp::messageMap{&CWinThread::messageMap};

const MessageMap* CWinApp::GetMessageMap() const { return &messageMap; }

CWinApp::CWinApp(const wchar_t* appName) {
    if (appName != nullptr) m_strAppName = appName;
}

void CWinApp::Initialize(HINSTANCE instance) {
    m_hInstance = instance;
    m_hResource = instance;
    std::wstring path = ModulePath(instance);
    // find_last_of gives npos when there is no separator, and npos + 1 wraps to 0, so the name
    // starts at the beginning; for C:\app\tool.exe it starts at 7 and the dot is at 11, giving the
    // name tool.
    std::size_t nameStart = path.find_last_of(L"\\/") + 1;
    std::size_t dot = path.find_last_of(L'.');
    // A dot that appears only in a folder name, or no dot at all, means no extension, so the name
    // runs to the end.
    if (dot == std::wstring::npos || dot < nameStart) dot = path.size();
    if (m_strAppName.empty()) m_strAppName = path.substr(nameStart, dot - nameStart);
    // Help file and satellite libraries are named after the executable, beside it.
    m_executableStem = path.substr(0, dot);
    m_strHelpFilePath = m_executableStem + L".HLP";
}

HMODULE CWinApp::LoadSatellite() const {
    for (LANGID language : PreferredUiLanguages()) {
        std::wstring abbreviation = LanguageAbbreviation(language);
        if (abbreviation.empty()) continue;
        // For example, an abbreviation ENU gives C:\app\toolENULOC.dll.
        std::wstring candidate = m_executableStem + abbreviation + L"LOC.dll";
        // As data only: a satellite holds resources, never code that runs.
        HMODULE satellite = LoadLibraryExW(candidate.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (satellite != nullptr) return satellite;
    }
    return nullptr;
}

BOOL CWinApp::InitInstance() {
    m_satellite.reset(LoadSatellite());
    // Resources then come from the satellite, while the executable stays the instance handle that
    // AfxFindResourceHandle falls back to.
    if (m_satellite) m_hResource = m_satellite.get();
    return TRUE;
}

void CWinApp::SetRegistryKey(const wchar_t*) {}

void CWinApp::OnHelp() {
    // Topic 0 means no context, so the help contents open instead.
    DWORD context = m_pMainWnd != nullptr ? m_pMainWnd->GetHelpContext() : 0;
    if (context != 0) {
        WinHelp(context, HELP_CONTEXT);
    } else {
        WinHelp(0, HELP_FINDER);
    }
}

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
    HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr;
    if (!::WinHelpW(owner, m_strHelpFilePath.c_str(), command, data)) AfxMessageBox(L"启动帮助失败。");
}

// The program's thread object is its application; null before the application exists.
CWinApp* AfxGetApp() { return dynamic_cast<CWinApp*>(AfxGetThread()); }

HINSTANCE AfxGetInstanceHandle() { return AfxGetApp()->m_hInstance; }

HINSTANCE AfxGetResourceHandle() { return AfxGetApp()->m_hResource; }

HINSTANCE AfxFindResourceHandle(const wchar_t* name, const wchar_t* type) {
    HINSTANCE resources = AfxGetResourceHandle();
    if (FindResourceW(resources, name, type) != nullptr) return resources;
    return AfxGetInstanceHandle();
}

int AfxMessageBox(const wchar_t* text, UINT type) {
    CWinApp* app = AfxGetApp();
    HWND owner = app->m_pMainWnd != nullptr ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    // The main window's last active popup, such as an open dialog, owns the box, so the box is
    // modal to what the user sees.
    if (owner != nullptr) owner = GetLastActivePopup(owner);
    // Without an owner, MB_TASKMODAL still disables the thread's top-level windows.
    if (owner == nullptr) type |= MB_TASKMODAL;
    if ((type & MB_ICONMASK) == 0) type |= MB_ICONEXCLAMATION;
    return MessageBoxW(owner, text, app->m_strAppName.c_str(), type);
}
