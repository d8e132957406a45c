// One row of the checker's table: what one entry point did, and each check
// made of it with its findings.
#pragma once

#include "CallOutcome.h"
#include "Check.h"
#include "ResourceGrowth.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct EntryPointResult {
    std::string_view name;
    bool found = false;
    bool skipped = false;
    CallOutcome outcome;
    std::wstring text;      // what it handed back, as the table shows it
    std::wstring fullText;  // the same, uncut, for --full and the reports
    bool refused = false;   // a failure text: allowed, and worth saying
    std::wstring remark;    // one line of information that is not a breach
    std::vector<Check> checks;
    std::optional<double> medianMs;  // of the repeated calls, or of the one call
    std::optional<ResourceGrowth> growth;

    // The check of this id, made on first use.
    Check& CheckOf(const std::string& id, const std::wstring& title, Section section = Section::Contract) {
        for (Check& check : checks) {
            if (check.id == id) return check;
        }
        checks.push_back(Check{id, title, section, {}, {}, std::nullopt, {}, {}});
        return checks.back();
    }
    bool FailsIn(Section section) const {
        return std::any_of(checks.begin(), checks.end(),
                           [&](const Check& check) { return check.section == section && check.Failed(); });
    }
    bool Broken() const { return FailsIn(Section::Contract); }
    bool Leaks() const { return FailsIn(Section::Leak); }
    // Keeps the contract but fails a round trip of the input matrix.
    bool Misbehaves() const { return FailsIn(Section::Behaviour); }
};
