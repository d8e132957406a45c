/*
 * Works on path strings and reaches the file system only through GetFullPathNameW. ForApi adds the
 * extended prefix past a length threshold. Parent, Name and Join split or join at the last
 * backslash or slash.
 */
#include "PathName.h"

#include "AreaError.h"

#include <windows.h>

namespace reflib {

std::wstring PathName::Full(const std::wstring& path) {
    if (path.empty()) throw AreaError(Failure::EmptyPath, path, ERROR_INVALID_NAME);
    // With no buffer the call returns the size including the terminator; the second call returns
    // the length without it, so a length at or over needed is treated as failure.
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) throw AreaError::FromLastError(path);
    std::wstring full(needed, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) throw AreaError::FromLastError(path);
    full.resize(length);
    return full;
}

std::wstring PathName::ForApi(const std::wstring& full) {
    constexpr std::size_t kShortEnough = MAX_PATH - 12;  // room for an 8.3 name, as CreateDirectory needs
    if (full.size() < kShortEnough || full.rfind(L"\\\\?\\", 0) == 0) return full;
    // \\server\share\x becomes \\?\UNC\server\share\x.
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring PathName::Parent(const std::wstring& full) {
    std::size_t slash = full.find_last_of(L"\\/");
    // A bare name has the current folder as its parent.
    if (slash == std::wstring::npos) return L".";
    // C:\file gives C:\, keeping the root's backslash; C:\a\b gives C:\a.
    if (slash == 2 && full.size() > 1 && full[1] == L':') return full.substr(0, 3);
    return full.substr(0, slash);
}

std::wstring PathName::Unquoted(const std::wstring& path) {
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') return path.substr(1, path.size() - 2);
    return path;
}

bool PathName::IsDevice(const std::wstring& full) { return full.rfind(L"\\\\.\\", 0) == 0; }

std::wstring PathName::Name(const std::wstring& full) {
    std::size_t slash = full.find_last_of(L"\\/");
    return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

std::wstring PathName::Join(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) return folder + name;
    return folder + L"\\" + name;
}

}  // namespace reflib
