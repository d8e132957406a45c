// One row of the checker's table: what one entry point did, and each way it
// broke the contract.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct EntryPointResult {
    std::string_view name;
    bool found = false;
    bool skipped = false;
    std::wstring outcome;
    std::wstring text;     // what it handed back, as the table shows it
    bool refused = false;  // a failure text: allowed, and worth saying
    std::wstring remark;   // one line of information that is not a breach
    std::vector<std::wstring> breaches;

    bool Broken() const { return !breaches.empty(); }
};
