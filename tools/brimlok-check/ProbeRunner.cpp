#include "ProbeRunner.h"

#include "ChildProcess.h"
#include "Text.h"
#include "common/Files.h"
#include "common/ModulePath.h"
#include "common/SystemError.h"

#include <algorithm>
#include <vector>

namespace {

std::wstring ThisProgram() {
    std::wstring path = ModulePath(nullptr);
    if (path.empty()) throw SystemError(L"GetModuleFileNameW");
    return path;
}

std::uint64_t SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::wstring CallNames(const std::vector<Probe>& calls) {
    std::wstring names;
    for (Probe probe : calls) names += (names.empty() ? L"" : L",") + std::wstring(InfoOf(probe).argument);
    return names;
}

}  // namespace

ProbeRunner::ProbeRunner(std::wstring libraryPath, std::wstring workFolder, std::wstring filePath, DWORD timeoutMs)
    : m_checkerPath(ThisProgram()),
      m_libraryPath(std::move(libraryPath)),
      m_workFolder(std::move(workFolder)),
      m_filePath(std::move(filePath)),
      m_timeoutMs(timeoutMs) {}

ProbeOutcome ProbeRunner::Run(Probe probe, const std::wstring& filePath) const {
    ProbeOptions options;
    options.file = filePath;
    return Run(probe, options);
}

ProbeOutcome ProbeRunner::Repeat(Probe probe, unsigned repeat, bool undo) const {
    ProbeOptions options;
    options.repeat = repeat;
    options.undo = undo;
    return Run(probe, options);
}

// key=value words after --probe <name> <report file> <library>.
std::wstring ProbeRunner::Arguments(Probe probe, const ProbeOptions& options) const {
    std::wstring arguments = L" " + text::QuoteArgument(L"file=" + (options.file.empty() ? m_filePath : options.file));
    if (options.repeat > 0) arguments += L" repeat=" + std::to_wstring(options.repeat);
    if (options.undo) arguments += L" undo";
    std::vector<Probe> startUp;
    for (Probe before : StartUpBefore(probe)) {
        if (std::find(m_startUp.begin(), m_startUp.end(), before) != m_startUp.end()) startUp.push_back(before);
    }
    if (!startUp.empty()) arguments += L" startup=" + CallNames(startUp);
    if (probe == Probe::Inputs) {
        arguments += L" " + text::QuoteArgument(L"work=" + m_workFolder) + L" from=" + std::to_wstring(options.from);
        if (!options.input.empty()) arguments += L" " + text::QuoteArgument(L"input=" + options.input);
    }
    if (!options.calls.empty()) arguments += L" calls=" + CallNames(options.calls);
    return arguments;
}

ProbeOutcome ProbeRunner::Run(Probe probe, const ProbeOptions& options) const {
    std::wstring name(InfoOf(probe).argument);
    std::wstring reportPath = m_workFolder + L"\\" + name + L".report";
    std::wstring command = text::QuoteArgument(m_checkerPath) + L" --probe " + name;
    command += L" " + text::QuoteArgument(reportPath) + L" " + text::QuoteArgument(m_libraryPath);
    ProbeOutcome outcome;
    {
        ChildProcess child(command + Arguments(probe, options));
        outcome.exitCode = WaitForCalls(child, reportPath, outcome.errorOutput);
        if (!outcome.exitCode) {
            // Ended before the report is read, so the file is complete and the next call starts alone.
            child.Kill();
            outcome.errorOutput += child.ReadErrors();
            outcome.hungAfterMs = m_timeoutMs;
        }
    }
    // Empty when the child wrote nothing, not even the file.
    outcome.report = ProbeReport::Parse(ReadWholeFile(reportPath));
    return outcome;
}

// The deadline is for each call: it starts again whenever the report grows,
// so a child making many calls is ended only when one of them hangs.
// Its standard error is read meanwhile, so a library that writes much never waits on a full pipe.
std::optional<DWORD> ProbeRunner::WaitForCalls(const ChildProcess& child, const std::wstring& reportPath,
                                               std::string& errors) const {
    constexpr DWORD kSlice = 100;
    std::uint64_t seen = 0;
    DWORD quiet = 0;
    for (;;) {
        std::optional<DWORD> exitCode = child.Wait(kSlice);
        errors += child.ReadErrors();
        if (exitCode) return exitCode;
        std::uint64_t size = SizeOf(reportPath);
        quiet = size != seen ? 0 : quiet + kSlice;
        seen = size;
        if (quiet >= m_timeoutMs) return std::nullopt;
    }
}
