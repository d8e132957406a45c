#include "TempFolder.h"

#include "Win32Error.h"

#include <string>

TempFolder::TempFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, temp) == 0) throw Win32Error(L"GetTempPathW");
    // Process id and a counter: two checks at once, or one after another, never share a folder.
    std::wstring prefix = L"brimlok-check-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (unsigned attempt = 0;; ++attempt) {
        std::filesystem::path candidate = std::filesystem::path(temp) / (prefix + std::to_wstring(attempt));
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            m_path = candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw Win32Error(L"CreateDirectoryW " + candidate.wstring());
    }
}

TempFolder::~TempFolder() { Remove(); }

bool TempFolder::Remove() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    return !std::filesystem::exists(m_path, ignored);
}
