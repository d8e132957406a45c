// The command line that makes one call of a finding again, alone: the run's
// own options that change what the library meets, one section, one entry
// point, one input.
#pragma once

#include "CommandLine.h"

#include <string>
#include <string_view>

class Reproducer {
public:
    Reproducer(const CheckRequest& request, std::wstring libraryPath);

    std::wstring Command(std::wstring_view section, std::string_view entryPoint = {},
                         std::wstring_view input = {}) const;
    // The section a check of this id belongs to.
    static std::wstring_view SectionOf(const std::string& checkId);

private:
    const CheckRequest& m_request;
    std::wstring m_libraryPath;
};
