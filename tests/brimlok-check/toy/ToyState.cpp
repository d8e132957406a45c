/*
 * Builds the process's single fault set from BRIMLOK_TOY_FAULT on first use and hands the same
 * object to every later caller.
 */
#include "ToyState.h"

#include "common/EnvironmentVariable.h"
#include "common/Utf8.h"

ToyState& ToyState::Instance() {
    // One per process, as a real library's state is.
    static ToyState state;
    return state;
}

ToyState::ToyState() {
    std::string faults = ToUtf8(EnvironmentVariable(L"BRIMLOK_TOY_FAULT"));
    // Empty pieces are skipped and repeats collapse in the set: "a,,b," traces to start 0, 2, 3, 5
    // and yields {"a", "b"}.
    for (std::size_t start = 0; start < faults.size();) {
        std::size_t comma = faults.find(',', start);
        if (comma == std::string::npos) comma = faults.size();
        if (comma > start) m_faults.insert(faults.substr(start, comma - start));
        start = comma + 1;
    }
}
