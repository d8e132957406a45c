// One check the checker made: a test case in the JUnit report, an entry in the
// JSON report; failed when it has findings. A warning is worth saying but
// breaks nothing the contract asks for.
#pragma once

#include <algorithm>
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
    std::vector<std::wstring> warnings;
    // One command line per finding that makes that one call again; filled in at the end of the run.
    std::vector<std::wstring> reproduce;

    bool Failed() const { return !findings.empty(); }
    bool Skipped() const { return !skipped.empty(); }
    // A finding with the command line that reproduces it; a finding said before is not said again.
    void Add(const std::wstring& finding, const std::wstring& command = {}) {
        if (std::find(findings.begin(), findings.end(), finding) != findings.end()) return;
        reproduce.resize(findings.size());
        findings.push_back(finding);
        reproduce.push_back(command);
    }
};
