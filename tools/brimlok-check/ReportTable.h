// The checker's verdict as people read it: one row per entry point, then one
// line per problem, then the summary.
#pragma once

#include "EntryPointResult.h"

#include <string>
#include <vector>

class ReportTable {
public:
    ReportTable(std::wstring libraryPath, std::vector<EntryPointResult> results);

    std::wstring Render() const;

private:
    std::wstring Rows() const;
    std::wstring Notes() const;
    std::wstring Summary() const;

    std::wstring m_libraryPath;
    std::vector<EntryPointResult> m_results;
};
