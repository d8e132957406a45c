// The whole check of one library: the file is looked at, the exports found,
// each entry point called in the console's order in a child of its own, the
// behaviour and the costs of repeated calls checked, and the verdict printed
// and written to the reports asked for.
#pragma once

#include "CommandLine.h"
#include "EntryPointResult.h"
#include "ProbeRunner.h"
#include "RunReport.h"
#include "StandardStream.h"
#include "library/EntryPoints.h"

#include <string>

class Checker {
public:
    Checker(CheckRequest request, const StandardStream& output, const StandardStream& errors);

    int Run();

private:
    void CheckLibrary(RunReport& report);
    void CheckEntryPoints(RunReport& report, const ProbeRunner& runner, const ProbeReport& exports,
                          const std::wstring& folder);
    EntryPointResult Examine(const brimlok::EntryPointInfo& entryPoint, const ProbeRunner& runner,
                             const ProbeReport& exports);
    void CheckErrorText(EntryPointResult& result, const ProbeRunner& runner, Probe probe) const;
    void CheckLeftover(EntryPointResult& result, const ProbeRunner& runner) const;
    void CheckVisitDirectory(EntryPointResult& result, const ProbeRunner& runner) const;
    void CheckRootPathList(EntryPointResult& result, const ProbeRunner& runner);
    void CheckRepeated(EntryPointResult& result, const ProbeRunner& runner, bool undo) const;
    void Skip(EntryPointResult& result, const std::wstring& why) const;
    void FindLeftovers(RunReport& report, bool visitFolderBefore) const;
    bool Publish(const RunReport& report) const;

    CheckRequest m_request;
    const StandardStream& m_output;
    const StandardStream& m_errors;
    std::wstring m_rootPathList;  // as the library listed its area
};
