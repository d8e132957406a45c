// The whole check of one library: the file is looked at, the exports found,
// each entry point called in the console's order in a child of its own, then
// the console's sequence in one process, the input matrix, the behaviour and
// the costs of repeated calls, and the verdict printed and written to the
// reports asked for.
#pragma once

#include "CallAttribution.h"
#include "CommandLine.h"
#include "EntryPointResult.h"
#include "ProbeRunner.h"
#include "Reproducer.h"
#include "RunReport.h"
#include "StandardStream.h"
#include "library/EntryPoints.h"

#include <set>
#include <string>

class Checker {
public:
    Checker(CheckRequest request, const StandardStream& output, const StandardStream& errors);

    int Run();

private:
    void CheckLibrary(RunReport& report);
    void CheckEntryPoints(RunReport& report, ProbeRunner& runner, const ProbeReport& exports);
    void RunSections(RunReport& report, const ProbeRunner& runner, const ProbeReport& exports);
    EntryPointResult Examine(const brimlok::EntryPointInfo& entryPoint, const ProbeRunner& runner,
                             const ProbeReport& exports);
    void NotExported(EntryPointResult& result, const ProbeReport& exports) const;
    // The call's own child: false when one of the console's start-up calls before it failed instead.
    bool OwnCall(EntryPointResult& result, const ProbeOutcome& outcome);
    void CheckErrorText(EntryPointResult& result, const ProbeRunner& runner, Probe probe);
    void CheckLeftover(EntryPointResult& result, const ProbeRunner& runner);
    void CheckVisitDirectory(EntryPointResult& result, const ProbeRunner& runner);
    void CheckRootPathList(EntryPointResult& result, const ProbeRunner& runner);
    void CheckSequence(RunReport& report, const ProbeRunner& runner);
    void CheckInputs(RunReport& report, const ProbeRunner& runner);
    void CheckRepeated(RunReport& report, EntryPointResult& result, const ProbeRunner& runner, bool undo);
    void Skip(EntryPointResult& result, const std::wstring& why) const;
    bool Usable(const ProbeReport& exports, std::string_view name) const;
    bool FailedAlone(std::string_view entryPoint) const;
    void FillReproducers(RunReport& report) const;
    void FindLeftovers(RunReport& report, bool visitFolderBefore) const;
    bool Publish(const RunReport& report) const;

    CheckRequest m_request;
    const StandardStream& m_output;
    const StandardStream& m_errors;
    std::wstring m_rootPathList;  // as the library listed its area
    Reproducer m_reproducer;
    RunReport* m_report = nullptr;                 // the run being made, for the attribution of calls
    std::set<std::string, std::less<>> m_hung;     // entry points that hung once: never called again
    std::set<std::string, std::less<>> m_crashed;  // entry points whose own call did not return
    CallAttribution Attribution(RunReport& report);
};
