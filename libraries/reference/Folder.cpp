/*
 * Tests, creates and lists folders with the wide Win32 calls, passing each path through
 * PathName::ForApi.
 */
#include "Folder.h"

#include "AreaError.h"
#include "PathName.h"
#include "common/UniqueHandle.h"

#include <windows.h>

namespace reflib {

namespace {

void CloseFind(HANDLE handle) { FindClose(handle); }
using UniqueFind = UniqueHandle<HANDLE, &CloseFind>;

}  // namespace

bool Folder::Exists(const std::wstring& full) {
    DWORD attributes = GetFileAttributesW(PathName::ForApi(full).c_str());
    // A plain file of that name counts as absent.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void Folder::CreateAll(const std::wstring& full) {
    if (Exists(full)) return;
    std::wstring parent = PathName::Parent(full);
    // Recursion stops at a path that is its own parent or has three characters or fewer, such as
    // C:\, so a drive root is never created.
    if (parent != full && parent.size() > 3) CreateAll(parent);
    // ERROR_ALREADY_EXISTS is accepted for a folder made elsewhere between the check and the call.
    if (!CreateDirectoryW(PathName::ForApi(full).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw AreaError(Failure::System, full, GetLastError());
}

std::vector<std::wstring> Folder::Entries(const std::wstring& full) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE handle = FindFirstFileW(PathName::ForApi(PathName::Join(full, L"*")).c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return names;
        throw AreaError(Failure::System, full, GetLastError());
    }
    UniqueFind owner(handle);
    // A do-while, because FindFirstFileW already returned the first entry; the owner closes the
    // search on return or throw.
    do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(handle, &found));
    return names;
}

}  // namespace reflib
