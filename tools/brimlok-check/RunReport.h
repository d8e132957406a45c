// Everything one run of the checker found, as the table, the JUnit and the
// JSON report render it.
#pragma once

#include "Check.h"
#include "CommandLine.h"
#include "EntryPointResult.h"

#include <string>
#include <vector>

enum class Verdict {
    Kept,         // every check passed
    Broken,       // at least one failed
    NotALibrary,  // loads, but exports none of the seven entry points
    NotLoaded,
};

// Something the library made that is still on the machine after the run.
struct Leftover {
    std::wstring path;
    std::wstring madeBy;
    bool existedBefore = false;
};

struct RunReport {
    static constexpr int kKept = 0;
    static constexpr int kBroken = 1;
    static constexpr int kUsageError = 2;
    static constexpr int kNotLoaded = 3;

    std::wstring libraryPath;
    CheckRequest request;
    Verdict verdict = Verdict::Kept;
    std::wstring problem;  // why the library cannot be checked at all
    std::vector<EntryPointResult> entryPoints;
    std::vector<Check> behaviour;
    std::vector<Leftover> leftBehind;
    std::wstring temporaryFolder;
    bool temporaryRemoved = false;
    double milliseconds = 0;

    int ExitStatus() const {
        switch (verdict) {
            case Verdict::Kept:
                return kKept;
            case Verdict::NotLoaded:
                return kNotLoaded;
            default:
                return kBroken;
        }
    }
};
