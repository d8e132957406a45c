// The checker's verdict as people read it: one row per entry point (at most
// 120 columns; a longer text on a line of its own below the row), the problems
// each with the command line that reproduces it, the warnings, the behaviour section, the costs of repeated calls, what
// the run left on the machine, and the summary.
#pragma once

#include "RunReport.h"

#include <string>

class ReportTable {
public:
    explicit ReportTable(const RunReport& report);

    std::wstring Render() const;

private:
    std::wstring Rows() const;
    std::wstring Sections() const;
    std::wstring Problems() const;
    std::wstring Warnings() const;
    std::wstring Behaviour() const;
    std::wstring Repeated() const;
    std::wstring Notes() const;
    std::wstring LeftBehind() const;
    std::wstring Summary() const;

    const RunReport& m_report;
};
