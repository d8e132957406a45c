// The checker's side of a probe: starts itself as a child for one call, waits
// for it with a deadline, and reads back what the child reported.
#pragma once

#include "Probe.h"
#include "ProbeReport.h"

#include <windows.h>

#include <optional>
#include <string>

struct ProbeOutcome {
    ProbeReport report;
    std::optional<DWORD> hungAfterMs;  // the wait it outlasted, when it was ended for it
    std::optional<DWORD> exitCode;     // when it ended by itself
};

class ProbeRunner {
public:
    // timeoutMs: how long each child may run before it is ended as hung.
    ProbeRunner(std::wstring libraryPath, std::wstring workFolder, std::wstring filePath, DWORD timeoutMs);

    // On the runner's own file unless another is given.
    ProbeOutcome Run(Probe probe, const std::wstring& filePath = {}) const;
    // The call repeated so often in one child; `undo`: each file call undone by its counterpart.
    ProbeOutcome Repeat(Probe probe, unsigned repeat, bool undo) const;

private:
    ProbeOutcome Start(Probe probe, const std::wstring& arguments) const;

    std::wstring m_checkerPath;
    std::wstring m_libraryPath;
    std::wstring m_workFolder;
    std::wstring m_filePath;
    DWORD m_timeoutMs;
};
