// The checker's side of a probe: starts itself as a child for one call (or a
// run of calls), waits for it with a deadline for each call, and reads back
// what the child reported and wrote to its standard error.
#pragma once

#include "Probe.h"
#include "ProbeReport.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

struct ProbeOutcome {
    ProbeReport report;
    std::optional<DWORD> hungAfterMs;  // the wait it outlasted, when it was ended for it
    std::optional<DWORD> exitCode;     // when it ended by itself
    std::string errorOutput;           // the child's standard error, as it wrote it
};

struct ProbeOptions {
    std::wstring file;  // empty: the runner's own
    unsigned repeat = 0;
    bool undo = false;
    std::size_t from = 0;      // the input matrix's first case
    std::wstring input;        // only this case
    std::vector<Probe> calls;  // the sequence's calls
};

class ProbeRunner {
public:
    // timeoutMs: how long each call may run before its child is ended as hung.
    ProbeRunner(std::wstring libraryPath, std::wstring workFolder, std::wstring filePath, DWORD timeoutMs);

    // The console's start-up calls are made first in every later child (they
    // returned soundly alone), as the console makes them first in its process.
    void StartUpFirst(bool createSafeBox, bool createJunction) {
        m_startUp.clear();
        if (createSafeBox) m_startUp.push_back(Probe::CreateSafeBox);
        if (createJunction) m_startUp.push_back(Probe::CreateJunctionCleared);
    }
    const std::wstring& WorkFolder() const { return m_workFolder; }
    const std::wstring& FilePath() const { return m_filePath; }

    ProbeOutcome Run(Probe probe, const ProbeOptions& options = {}) const;
    // On another file than the runner's own.
    ProbeOutcome Run(Probe probe, const std::wstring& filePath) const;
    // The call repeated so often in one child; `undo`: each file call undone by its counterpart.
    ProbeOutcome Repeat(Probe probe, unsigned repeat, bool undo) const;

private:
    std::wstring Arguments(Probe probe, const ProbeOptions& options) const;
    std::optional<DWORD> WaitForCalls(const class ChildProcess& child, const std::wstring& reportPath,
                                      std::string& errors) const;

    std::wstring m_checkerPath;
    std::wstring m_libraryPath;
    std::wstring m_workFolder;
    std::wstring m_filePath;
    DWORD m_timeoutMs;
    std::vector<Probe> m_startUp;
};
