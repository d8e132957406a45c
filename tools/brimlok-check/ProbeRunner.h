// The checker's side of a probe: starts itself as a child for one call, waits
// for it with a deadline, and reads back what the child reported.
#pragma once

#include "Probe.h"
#include "ProbeReport.h"

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

struct ProbeOutcome {
    ProbeReport report;
    bool hung = false;
    std::optional<DWORD> exitCode;  // when it ended by itself
};

class ProbeRunner {
public:
    static constexpr DWORD kTimeoutMs = 20000;

    ProbeRunner(std::wstring libraryPath, std::filesystem::path workFolder, std::wstring filePath);

    ProbeOutcome Run(Probe probe) const;

private:
    std::wstring CommandLine(Probe probe, const std::filesystem::path& reportPath) const;

    std::wstring m_checkerPath;
    std::wstring m_libraryPath;
    std::filesystem::path m_workFolder;
    std::wstring m_filePath;
};
