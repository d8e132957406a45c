// The file named on the command line, looked at before anything runs it: it
// must be a DLL built for the checker's own architecture (its headers read by common/PeFile).
#pragma once

#include <string>

class ModuleFile {
public:
    explicit ModuleFile(std::wstring path);

    // Why the file cannot be checked, or empty when it can.
    std::wstring Problem() const;

private:
    std::wstring m_path;
};
