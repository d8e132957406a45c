#include "TempFolder.h"

#include "Win32Error.h"
#include "common/Files.h"

#include <string>

TempFolder::TempFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, temp) == 0) throw Win32Error(L"GetTempPathW");
    // Process id and a counter: two checks at once, or one after another, never share a folder.
    std::wstring prefix = L"brimlok-check-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (unsigned attempt = 0;; ++attempt) {
        // GetTempPathW ends the folder with a backslash.
        std::wstring candidate = temp + prefix + std::to_wstring(attempt);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            m_path = candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw Win32Error(L"CreateDirectoryW " + candidate);
    }
}

TempFolder::~TempFolder() { Remove(); }

bool TempFolder::Remove() { return RemoveFolderTree(m_path); }
