// The findings as one JSON object for machines; its schema, with a version
// field, is documented in this folder's read-me.
#pragma once

#include "RunReport.h"

#include <string>

class JsonReport {
public:
    static constexpr int kSchemaVersion = 2;

    explicit JsonReport(const RunReport& report);

    // UTF-8.
    std::string Render() const;

private:
    std::string EntryPoint(const EntryPointResult& result) const;

    const RunReport& m_report;
};
