#include "TempFolder.h"

#include "SystemError.h"
#include "UniqueHandle.h"

#include <windows.h>

#include <atomic>

namespace {

using UniqueFind = UniqueHandle<HANDLE, &FindClose>;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

TempFolder::TempFolder(std::wstring_view prefix) {
    wchar_t base[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, base) == 0) throw SystemError(L"GetTempPathW");
    static std::atomic<unsigned> counter{0};
    // Wine reuses process ids: the start time keeps a name apart from an earlier process's, whose
    // traces outside the folder (an area's record) must not reach the next owner.
    std::wstring stem = std::wstring(base) + std::wstring(prefix) + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(GetTickCount64()) + L"-";
    for (;;) {
        std::wstring candidate = stem + std::to_wstring(++counter);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            m_path = candidate;
            return;
        }
        DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) throw SystemError(L"CreateDirectoryW " + candidate, error);
    }
}

TempFolder::~TempFolder() { Remove(); }

std::wstring TempFolder::File(std::wstring_view name) const { return m_path + L"\\" + std::wstring(name); }

bool TempFolder::Remove() const {
    RemoveTree(m_path);
    return !Exists(m_path);
}

std::vector<std::wstring> TempFolder::NamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (find.get() == INVALID_HANDLE_VALUE) {
        find.release();
        return names;
    }
    do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find.get(), &found));
    return names;
}

void TempFolder::RemoveTree(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
        return;
    }
    // A junction or link is removed itself, never followed: what it points at is not ours.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        for (const std::wstring& name : NamesIn(path)) RemoveTree(path + L"\\" + name);
    }
    RemoveDirectoryW(path.c_str());
}
