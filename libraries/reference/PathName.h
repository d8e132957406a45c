// Path helpers: full paths, and the extended form for paths past MAX_PATH
// (a temporary name beside a 259-character path is longer than that).
#pragma once

#include <string>

namespace reflib {

class PathName {
public:
    // The absolute, normalised form; throws for an empty or invalid path.
    static std::wstring Full(const std::wstring& path);
    // What to hand to file APIs: the path itself, or its \\?\ form when too long.
    static std::wstring ForApi(const std::wstring& full);
    // The folder part, without the trailing backslash (a root keeps its backslash).
    static std::wstring Parent(const std::wstring& full);
    // Without one pair of surrounding double quotes (what "copy as path" gives).
    static std::wstring Unquoted(const std::wstring& path);
    // A device such as CON, NUL or COM1, not a file.
    static bool IsDevice(const std::wstring& full);
    // The last part, after the folder.
    static std::wstring Name(const std::wstring& full);
    static std::wstring Join(const std::wstring& folder, const std::wstring& name);
};

}  // namespace reflib
