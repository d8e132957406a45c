// The names a loaded module exports, read from its export directory, and the
// ones among them that nearly match an entry point: a decorated name
// ("_Brimlok_EncFile@12") or one that differs only in case.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

class ExportNames {
public:
    explicit ExportNames(HMODULE module);

    std::vector<std::string> NearMisses(std::string_view name) const;
    // The name with a leading underscore and an "@<bytes>" suffix taken off.
    static std::string_view Undecorated(std::string_view name);

private:
    std::vector<std::string> m_names;
};
