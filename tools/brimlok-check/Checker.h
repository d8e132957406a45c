// The whole check of one library: the file is looked at, the exports found,
// each entry point called in the console's order in a child of its own, and
// the verdict printed.
#pragma once

#include "CommandLine.h"
#include "EntryPointResult.h"
#include "EntryPoints.h"
#include "ProbeRunner.h"
#include "StandardStream.h"

#include <string>

class Checker {
public:
    static constexpr int kKept = 0;
    static constexpr int kBroken = 1;
    static constexpr int kUsageError = 2;

    Checker(CheckRequest request, const StandardStream& output, const StandardStream& errors);

    int Run();

private:
    int CheckLibrary(const std::wstring& libraryPath);
    EntryPointResult Check(const EntryPointInfo& entryPoint, const ProbeRunner& runner,
                           const ProbeReport& exports) const;
    void CheckErrorText(EntryPointResult& result, const ProbeRunner& runner, Probe probe) const;
    void CheckLeftover(EntryPointResult& result, const ProbeRunner& runner) const;
    void CheckVisitDirectory(EntryPointResult& result, const ProbeRunner& runner) const;
    void CheckRootPathList(EntryPointResult& result, const ProbeRunner& runner) const;
    void Skip(EntryPointResult& result) const;

    CheckRequest m_request;
    const StandardStream& m_output;
    const StandardStream& m_errors;
};
