#include "ProbeRunner.h"

#include "ChildProcess.h"
#include "Text.h"
#include "Win32Error.h"

#include <fstream>
#include <iterator>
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

// Empty when the child wrote nothing, not even the file.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

ProbeRunner::ProbeRunner(std::wstring libraryPath, std::filesystem::path workFolder, std::wstring filePath)
    : m_checkerPath(ThisProgram()),
      m_libraryPath(std::move(libraryPath)),
      m_workFolder(std::move(workFolder)),
      m_filePath(std::move(filePath)) {}

ProbeOutcome ProbeRunner::Run(Probe probe) const {
    std::filesystem::path reportPath = m_workFolder / (std::wstring(InfoOf(probe).argument) + L".report");
    ChildProcess child(CommandLine(probe, reportPath));
    ProbeOutcome outcome;
    outcome.exitCode = child.Wait(kTimeoutMs);
    if (!outcome.exitCode) {
        child.Kill();
        outcome.hung = true;
    }
    outcome.report = ProbeReport::Parse(ReadAll(reportPath));
    return outcome;
}

std::wstring ProbeRunner::CommandLine(Probe probe, const std::filesystem::path& reportPath) const {
    std::wstring command = text::QuoteArgument(m_checkerPath) + L" --probe " + std::wstring(InfoOf(probe).argument);
    command += L" " + text::QuoteArgument(reportPath.wstring()) + L" " + text::QuoteArgument(m_libraryPath);
    if (!m_filePath.empty()) command += L" " + text::QuoteArgument(m_filePath);
    return command;
}
