#include "ProbeRunner.h"

#include "ChildProcess.h"
#include "Text.h"
#include "Win32Error.h"
#include "common/Files.h"

#include <vector>

namespace {

std::wstring ThisProgram() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) throw Win32Error(L"GetModuleFileNameW");
        if (length < path.size()) return std::wstring(path.data(), length);
        path.resize(path.size() * 2);
    }
}

}  // namespace

ProbeRunner::ProbeRunner(std::wstring libraryPath, std::wstring workFolder, std::wstring filePath, DWORD timeoutMs)
    : m_checkerPath(ThisProgram()),
      m_libraryPath(std::move(libraryPath)),
      m_workFolder(std::move(workFolder)),
      m_filePath(std::move(filePath)),
      m_timeoutMs(timeoutMs) {}

ProbeOutcome ProbeRunner::Run(Probe probe, const std::wstring& filePath) const {
    return Start(probe, text::QuoteArgument(filePath.empty() ? m_filePath : filePath));
}

ProbeOutcome ProbeRunner::Repeat(Probe probe, unsigned repeat, bool undo) const {
    return Start(probe, text::QuoteArgument(m_filePath) + L" " + std::to_wstring(repeat) + (undo ? L" undo" : L""));
}

// --probe <name> <report file> <library>, then the arguments given.
ProbeOutcome ProbeRunner::Start(Probe probe, const std::wstring& arguments) const {
    std::wstring reportPath = m_workFolder + L"\\" + std::wstring(InfoOf(probe).argument) + L".report";
    std::wstring command = text::QuoteArgument(m_checkerPath) + L" --probe " + std::wstring(InfoOf(probe).argument);
    command += L" " + text::QuoteArgument(reportPath) + L" " + text::QuoteArgument(m_libraryPath);
    ChildProcess child(command + L" " + arguments);
    ProbeOutcome outcome;
    outcome.exitCode = child.Wait(m_timeoutMs);
    if (!outcome.exitCode) {
        // Ended before the report is read, so the file is complete and the next call starts alone.
        child.Kill();
        outcome.hungAfterMs = m_timeoutMs;
    }
    // Empty when the child wrote nothing, not even the file.
    outcome.report = ProbeReport::Parse(ReadWholeFile(reportPath));
    return outcome;
}
