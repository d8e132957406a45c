// What a path names on the file system, whatever its spelling: the final path
// of an opened handle (links, drive letters mapped to the same folder, \\?\,
// case and trailing dots resolved), and how many names the file has.
#pragma once

#include <windows.h>

#include <string>

namespace reflib {

class PathIdentity {
public:
    // Opens the file or folder (nothing is read); throws AreaError when it cannot be opened.
    static PathIdentity Of(const std::wstring& full);
    // The final path alone, for what every call asks: under Wine, reading the file's information
    // as well made each call's private bytes grow, enough for repeated calls to look like a leak.
    static std::wstring FinalPathOf(const std::wstring& full);
    // Paths compare without regard to case, as the file system does.
    static bool SamePath(const std::wstring& left, const std::wstring& right);

    // The final path in its DOS form, without the \\?\ prefix.
    const std::wstring& finalPath() const { return m_finalPath; }
    bool IsFolder() const { return (m_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    DWORD links() const { return m_links; }
    bool IsIn(const PathIdentity& folder) const;

private:
    PathIdentity(std::wstring finalPath, DWORD attributes, DWORD links);

    std::wstring m_finalPath;
    DWORD m_attributes;
    DWORD m_links;
};

}  // namespace reflib
