#include "WorkFolder.h"

#include "common/SystemError.h"
#include "common/TempFolder.h"

#include <windows.h>

WorkFolder::WorkFolder(const std::wstring& parent) : m_parent(parent) {
    if (parent == kDefaultParent) CreateDirectoryW(parent.c_str(), nullptr);
    // Wine reuses process ids: the start time keeps a name apart from an earlier run's.
    std::wstring stem = parent + L"\\brimlok-check-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(GetTickCount64()) + L"-";
    for (unsigned counter = 1;; ++counter) {
        std::wstring candidate = stem + std::to_wstring(counter);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            m_path = candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw SystemError(L"creating the checker's folder in " + parent);
    }
}

WorkFolder::~WorkFolder() { Remove(); }

bool WorkFolder::Remove() const {
    // A junction the library made in our folder is removed itself, never followed.
    TempFolder::RemoveTree(m_path);
    // Only the default parent is ours to remove, and only when no other run still uses it.
    if (m_parent == kDefaultParent) RemoveDirectoryW(m_parent.c_str());
    return GetFileAttributesW(m_path.c_str()) == INVALID_FILE_ATTRIBUTES;
}
