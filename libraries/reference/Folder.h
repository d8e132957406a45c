// Folder helpers for the area, its link and the visitor folder.
#pragma once

#include <string>
#include <vector>

namespace reflib {

class Folder {
public:
    // Creates the folder and any missing parents; an existing folder is fine.
    static void CreateAll(const std::wstring& full);
    static bool Exists(const std::wstring& full);
    // Names in the folder, without "." and "..".
    static std::vector<std::wstring> Entries(const std::wstring& full);
};

}  // namespace reflib
