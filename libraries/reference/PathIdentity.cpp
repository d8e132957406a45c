#include "PathIdentity.h"

#include "AreaError.h"
#include "PathName.h"
#include "common/UniqueHandle.h"

#include <utility>

namespace reflib {

namespace {

std::wstring FinalPathByHandle(HANDLE handle, const std::wstring& full) {
    // Starts at MAX_PATH; a result not below the buffer size is the size needed, so the loop grows
    // the buffer and asks again.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) throw AreaError(Failure::System, full, GetLastError());
        // A result below the buffer size is the path's length without its terminator.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(length + 1);
    }
    // \\?\UNC\server\share becomes \\server\share: substr(8) drops the eight-unit prefix and two
    // backslashes are put back.
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// No access to the contents, every sharing: asking who a file is never disturbs its users.
UniqueKernelHandle OpenForIdentity(const std::wstring& full) {
    HANDLE handle = CreateFileW(PathName::ForApi(full).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw AreaError::FromLastError(full);
    return UniqueKernelHandle(handle);
}

}  // namespace

PathIdentity::PathIdentity(std::wstring finalPath, DWORD attributes, DWORD links)
    : m_finalPath(std::move(finalPath)), m_attributes(attributes), m_links(links) {}

PathIdentity PathIdentity::Of(const std::wstring& full) {
    UniqueKernelHandle handle = OpenForIdentity(full);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle.get(), &information)) throw AreaError(Failure::System, full, GetLastError());
    return PathIdentity(FinalPathByHandle(handle.get(), full), information.dwFileAttributes,
                        information.nNumberOfLinks);
}

std::wstring PathIdentity::FinalPathOf(const std::wstring& full) {
    return FinalPathByHandle(OpenForIdentity(full).get(), full);
}

bool PathIdentity::SamePath(const std::wstring& left, const std::wstring& right) {
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

bool PathIdentity::IsIn(const PathIdentity& folder) const {
    // Direct containment only: this path's parent must equal the folder's final path, so a file in
    // a subfolder is not in the folder.
    return SamePath(PathName::Parent(m_finalPath), folder.finalPath());
}

}  // namespace reflib
