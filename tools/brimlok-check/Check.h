// One check the checker made: a test case in the JUnit report, an entry in the
// JSON report; failed when it has findings.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class Section { Contract, Behaviour, Leak };

struct Check {
    std::string id;      // stable, for machines: "call", "error-text", "encrypt-changes-file", ...
    std::wstring title;  // for people
    Section section = Section::Contract;
    std::vector<std::wstring> findings;
    std::wstring skipped;  // why it was not made; empty when it was
    std::optional<double> milliseconds;

    bool Failed() const { return !findings.empty(); }
    bool Skipped() const { return !skipped.empty(); }
};
