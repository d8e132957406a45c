// The findings as JUnit XML, which CI servers read: one test suite, one test
// case per check of each entry point and per behaviour check, a failure
// element with the findings, and the durations.
#pragma once

#include "RunReport.h"

#include <string>

class JUnitReport {
public:
    explicit JUnitReport(const RunReport& report);

    // UTF-8.
    std::string Render() const;

private:
    const RunReport& m_report;
};
