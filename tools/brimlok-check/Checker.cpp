#include "Checker.h"

#include "BehaviourCheck.h"
#include "CallAssessment.h"
#include "ErrorTextAssessment.h"
#include "JUnitReport.h"
#include "JsonReport.h"
#include "ModuleFile.h"
#include "ReportTable.h"
#include "RootPathListAssessment.h"
#include "Text.h"
#include "Win32Error.h"
#include "common/Files.h"
#include "common/TempFolder.h"
#include "common/Utf8.h"
#include "library/Brimlok.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

namespace {

constexpr wchar_t kVisitFolder[] = L"C:\\TessavoWorkDir_Visit";

const std::wstring kErrorTextCapacity = std::to_wstring(brimlok::kErrorTextCapacity) + L" characters";
const std::wstring kRootPathListCapacity = std::to_wstring(brimlok::kRootPathListCapacity) + L" bytes";

std::wstring FullPath(const std::wstring& path) {
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    full.resize(length < needed ? length : 0);
    return full.empty() ? path : full;
}

bool FolderExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Its failure is reported as the checker's own, as every failed system call of the checker is.
TempFolder& MakeWorkFolder(std::optional<TempFolder>& folder) {
    try {
        return folder.emplace(L"brimlok-check-");
    } catch (const std::system_error& error) {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        throw Win32Error(L"creating the checker's temporary folder in " + std::wstring(temp),
                         static_cast<DWORD>(error.code().value()));
    }
}

// The file EncFile and DecFile work on: ours, in our own folder, removed with it.
std::wstring WriteSample(const std::wstring& folder) {
    std::wstring sample = folder + L"\\sample.txt";
    if (sample.size() >= static_cast<std::size_t>(brimlok::kPathCapacity)) {
        throw Win32Error(L"a sample path of at most 259 characters under " + folder, ERROR_FILENAME_EXCED_RANGE);
    }
    std::string lines;
    for (int line = 0; line < 100; ++line) lines += "brimlok-check sample line " + std::to_string(line) + "\r\n";
    if (!WriteWholeFile(sample, lines)) throw Win32Error(L"writing " + sample, ERROR_WRITE_FAULT);
    return sample;
}

Check& CallCheck(EntryPointResult& result) {
    return result.CheckOf("call", L"the call returns and writes nothing outside its buffer");
}

Check& ErrorTextCheck(EntryPointResult& result) {
    return result.CheckOf("error-text", L"a failure text is terminated within " + kErrorTextCapacity +
                                            L" and nothing follows its terminator");
}

void Record(Check& check, const std::vector<std::wstring>& findings, const std::wstring& context = {}) {
    for (const std::wstring& finding : findings) check.findings.push_back(context + finding);
}

// The worst outcome of an entry point's calls is the one the table shows.
void Add(EntryPointResult& result, Check& check, const CallAssessment& call, const std::wstring& context = {}) {
    bool first = result.outcome.end == CallEnd::NotCalled;
    if (first || (result.outcome.end == CallEnd::Returned && !call.Breaches().empty())) result.outcome = call.Outcome();
    Record(check, call.Breaches(), context);
}

void Time(EntryPointResult& result, const ProbeOutcome& outcome) {
    if (!outcome.report.microseconds) return;
    result.medianMs = *outcome.report.microseconds / 1000.0;
    CallCheck(result).milliseconds = result.medianMs;
}

std::wstring Joined(const std::vector<std::wstring>& parts) {
    std::wstring joined;
    for (const std::wstring& part : parts) joined += (joined.empty() ? L"" : L"; ") + part;
    return joined.empty() ? L"the check could not tell why" : joined;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.find_first_of(L"\r\n", start), text.size());
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool Inside(const std::wstring& path, const std::wstring& folder) {
    return !folder.empty() && _wcsnicmp(path.c_str(), folder.c_str(), folder.size()) == 0;
}

}  // namespace

Checker::Checker(CheckRequest request, const StandardStream& output, const StandardStream& errors)
    : m_request(std::move(request)), m_output(output), m_errors(errors) {}

int Checker::Run() {
    std::wstring libraryPath = FullPath(m_request.libraryPath);
    std::wstring problem = ModuleFile(libraryPath).Problem();
    if (!problem.empty()) {
        m_errors.Write(L"brimlok-check: " + libraryPath + L": " + problem + L"\n" + CommandLine::kUsage);
        return RunReport::kUsageError;
    }
    RunReport report;
    report.libraryPath = libraryPath;
    report.request = m_request;
    LARGE_INTEGER start{};
    LARGE_INTEGER end{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&start);
    CheckLibrary(report);
    QueryPerformanceCounter(&end);
    QueryPerformanceFrequency(&frequency);
    report.milliseconds = static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
    return Publish(report) ? report.ExitStatus() : RunReport::kUsageError;
}

void Checker::CheckLibrary(RunReport& report) {
    bool visitFolderBefore = FolderExists(kVisitFolder);
    {
        std::optional<TempFolder> folder;
        TempFolder& work = MakeWorkFolder(folder);
        report.temporaryFolder = work.Path();
        ProbeRunner runner(report.libraryPath, work.Path(), WriteSample(work.Path()), m_request.timeoutSeconds * 1000);
        ProbeOutcome exports = runner.Run(Probe::Exports);
        bool anyExport = std::any_of(exports.report.exports.begin(), exports.report.exports.end(),
                                     [](const auto& exported) { return exported.second; });
        if (exports.report.exports.size() != brimlok::kEntryPoints.size()) {
            report.verdict = Verdict::NotLoaded;
            report.problem = Joined(CallAssessment(exports, L"").Breaches());
        } else if (!anyExport) {
            report.verdict = Verdict::NotALibrary;
            report.problem = L"it exports none of the seven entry points: this is no Brimlok library";
        } else {
            CheckEntryPoints(report, runner, exports.report, work.Path());
        }
        report.temporaryRemoved = work.Remove();
    }
    FindLeftovers(report, visitFolderBefore);
}

// The destructive call comes last, after the behaviour and the repeated calls, which need the area.
void Checker::CheckEntryPoints(RunReport& report, const ProbeRunner& runner, const ProbeReport& exports,
                               const std::wstring& folder) {
    const brimlok::EntryPointInfo& last = brimlok::kEntryPoints.back();
    for (const brimlok::EntryPointInfo& entryPoint : brimlok::kEntryPoints) {
        if (&entryPoint != &last) report.entryPoints.push_back(Examine(entryPoint, runner, exports));
    }
    auto usable = [&](std::string_view name) {
        auto found = exports.exports.find(name);
        return m_request.Selected(name) && found != exports.exports.end() && found->second;
    };
    if (!m_request.contractOnly && (usable(brimlok::NameOf(brimlok::EntryPoint::EncFile)) ||
                                    usable(brimlok::NameOf(brimlok::EntryPoint::DecFile)))) {
        report.behaviour = BehaviourCheck(runner, folder, usable).Run();
    }
    // A file call is undone by its counterpart only when that one behaves: else its fault would be blamed here.
    auto sound = [&](std::string_view name) {
        return std::any_of(report.entryPoints.begin(), report.entryPoints.end(), [&](const auto& result) {
            return result.name == name && result.outcome.end == CallEnd::Returned && !result.Broken();
        });
    };
    bool undo =
        sound(brimlok::NameOf(brimlok::EntryPoint::EncFile)) && sound(brimlok::NameOf(brimlok::EntryPoint::DecFile));
    for (EntryPointResult& result : report.entryPoints) CheckRepeated(result, runner, undo);
    report.entryPoints.push_back(Examine(last, runner, exports));
    bool failed = std::any_of(report.entryPoints.begin(), report.entryPoints.end(),
                              [](const auto& result) { return result.Broken() || result.Leaks(); });
    failed = failed || std::any_of(report.behaviour.begin(), report.behaviour.end(),
                                   [](const auto& check) { return check.Failed(); });
    report.verdict = failed ? Verdict::Broken : Verdict::Kept;
}

EntryPointResult Checker::Examine(const brimlok::EntryPointInfo& entryPoint, const ProbeRunner& runner,
                                  const ProbeReport& exports) {
    EntryPointResult result;
    result.name = entryPoint.name;
    result.text = L"-";
    result.fullText = L"-";
    auto found = exports.exports.find(entryPoint.name);
    result.found = found != exports.exports.end() && found->second;
    std::optional<Probe> probe = ProbeFor(entryPoint.name);
    if (!m_request.Selected(entryPoint.name)) {
        Skip(result, L"not selected (--only)");
        return result;
    }
    Check& exported = result.CheckOf("exported", L"exported under its exact name");
    if (!result.found || !probe) {
        exported.findings.push_back(L"not exported: GetProcAddress finds no \"" +
                                    FromUtf8(entryPoint.name).value_or(L"") + L"\" (names are case-sensitive)");
        return result;
    }
    if (*probe == Probe::DeleteSafebox && !m_request.destructive) {
        Skip(result, L"it removes the real area; run with --destructive to call it");
    } else if (entryPoint.kind == brimlok::BufferKind::None) {
        CheckVisitDirectory(result, runner);
    } else if (entryPoint.kind == brimlok::BufferKind::RootPathList) {
        CheckRootPathList(result, runner);
    } else {
        CheckErrorText(result, runner, *probe);
        if (*probe == Probe::CreateJunctionCleared) CheckLeftover(result, runner);
    }
    return result;
}

void Checker::CheckErrorText(EntryPointResult& result, const ProbeRunner& runner, Probe probe) const {
    ProbeOutcome outcome = runner.Run(probe);
    CallAssessment call(outcome, kErrorTextCapacity);
    Add(result, CallCheck(result), call);
    Time(result, outcome);
    if (!call.Returned()) return;
    ErrorTextAssessment errorText(outcome.report.buffer);
    result.text = errorText.Summary();
    result.fullText = errorText.Summary(std::numeric_limits<std::size_t>::max());
    result.refused = !errorText.Text().empty();
    Record(ErrorTextCheck(result), errorText.Breaches());
}

// The console clears the buffer between its two start-up calls; a caller that
// does not passes the area creation's failure text on to the junction call.
void Checker::CheckLeftover(EntryPointResult& result, const ProbeRunner& runner) const {
    ProbeOutcome outcome = runner.Run(Probe::CreateJunctionLeftover);
    const std::wstring context = L"with a leftover text in the buffer: ";
    Check& check = result.CheckOf("cleared-buffer", L"a leftover text in the buffer is not handed back as its own");
    CallAssessment call(outcome, kErrorTextCapacity);
    Add(result, check, call, context);
    if (!call.Returned()) return;
    ErrorTextAssessment errorText(outcome.report.buffer, kLeftoverText.size());
    Record(check, errorText.Breaches(), context);
    if (errorText.Terminated() && errorText.Text() == kLeftoverText) {
        check.findings.push_back(
            L"relies on a cleared buffer: called with a leftover text in the buffer, as a caller sharing one buffer "
            L"between the two start-up calls passes it, it handed that text back as if it were its own failure text");
    }
}

void Checker::CheckVisitDirectory(EntryPointResult& result, const ProbeRunner& runner) const {
    ProbeOutcome outcome = runner.Run(Probe::CreateVisitJunctionDirectory);
    CallAssessment call(outcome, L"");
    Add(result, CallCheck(result), call);
    Time(result, outcome);
    if (call.Returned() && outcome.report.visitFolderPresent == false) {
        result.remark =
            std::wstring(kVisitFolder) + L" does not exist after the call (the console asks the shell to open it)";
    }
}

void Checker::CheckRootPathList(EntryPointResult& result, const ProbeRunner& runner) {
    ProbeOutcome outcome = runner.Run(Probe::GetRootPathList);
    CallAssessment call(outcome, kRootPathListCapacity);
    Add(result, CallCheck(result), call);
    Time(result, outcome);
    if (!call.Returned()) return;
    RootPathListAssessment list(outcome.report.buffer, outcome.report.codePage.value_or(GetACP()));
    result.text = list.Summary();
    result.fullText = list.Summary(std::numeric_limits<std::size_t>::max());
    m_rootPathList = list.Text();
    Record(result.CheckOf("root-path-list", L"the root path list is terminated within " + kRootPathListCapacity +
                                                L" and valid in the ANSI code page"),
           list.Breaches());
}

// Only entry points whose one call came back: a crash or a hang has been reported already.
void Checker::CheckRepeated(EntryPointResult& result, const ProbeRunner& runner, bool undo) const {
    if (m_request.repeat == 0 || result.skipped || !result.found || result.outcome.end != CallEnd::Returned) return;
    Check& check = result.CheckOf(
        "leak", L"repeated calls do not make handles, private bytes, GDI or USER objects grow", Section::Leak);
    ProbeOutcome outcome = runner.Repeat(*ProbeFor(result.name), m_request.repeat, undo);
    if (outcome.report.repeats.size() != m_request.repeat) {
        CallAssessment call(outcome, L"");
        check.findings.push_back(L"the repeated calls did not all return: " + Joined(call.Breaches()));
        return;
    }
    ResourceGrowth growth(outcome.report.repeats);
    result.growth = growth;
    result.medianMs = growth.MedianMs();
    check.milliseconds = growth.MedianMs() * static_cast<double>(growth.Calls());
    if (growth.Calls() < ResourceGrowth::kMinimumCalls) {
        check.skipped = L"a leak needs --repeat " + std::to_wstring(ResourceGrowth::kMinimumCalls) + L" or more";
        return;
    }
    Record(check, growth.Findings());
}

void Checker::Skip(EntryPointResult& result, const std::wstring& why) const {
    result.skipped = true;
    result.outcome = {CallEnd::NotCalled};
    result.remark = L"skipped: " + why;
    result.CheckOf("call", L"the call returns and writes nothing outside its buffer").skipped = why;
}

void Checker::FindLeftovers(RunReport& report, bool visitFolderBefore) const {
    if (FolderExists(kVisitFolder)) {
        report.leftBehind.push_back({kVisitFolder, L"the visitor directory", visitFolderBefore});
    }
    for (const std::wstring& line : Lines(m_rootPathList)) {
        if (Inside(line, report.temporaryFolder) || GetFileAttributesW(line.c_str()) == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        report.leftBehind.push_back({line, L"the area, as Brimlok_GetRootPathList lists it", false});
    }
}

bool Checker::Publish(const RunReport& report) const {
    bool tableToOutput = report.request.jsonPath != L"-" && report.request.junitPath != L"-";
    if (tableToOutput) m_output.Write(ReportTable(report).Render());
    bool written = true;
    auto write = [&](const std::wstring& path, const std::string& content) {
        if (path.empty()) return;
        if (path == L"-") return m_output.WriteBytes(content);
        if (!WriteWholeFile(path, content)) {
            m_errors.Write(L"brimlok-check: cannot write the report " + path + L"\n");
            written = false;
        }
    };
    write(report.request.junitPath, report.request.junitPath.empty() ? std::string() : JUnitReport(report).Render());
    write(report.request.jsonPath, report.request.jsonPath.empty() ? std::string() : JsonReport(report).Render());
    return written;
}
