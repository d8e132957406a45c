#include "Checker.h"

#include "CallAssessment.h"
#include "ErrorTextAssessment.h"
#include "ModuleFile.h"
#include "ReportTable.h"
#include "RootPathListAssessment.h"
#include "TempFolder.h"
#include "Text.h"
#include "Win32Error.h"
#include "library/Brimlok.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

constexpr wchar_t kErrorTextCapacity[] = L"1024 characters";
constexpr wchar_t kRootPathListCapacity[] = L"102400 bytes";

std::wstring FullPath(const std::wstring& path) {
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    full.resize(length < needed ? length : 0);
    return full.empty() ? path : full;
}

// The file EncFile and DecFile work on: ours, in our own folder, removed with it.
std::wstring WriteSample(const std::filesystem::path& folder) {
    std::filesystem::path sample = folder / L"sample.txt";
    if (sample.wstring().size() >= static_cast<std::size_t>(brimlok::kPathCapacity)) {
        throw Win32Error(L"a sample path of at most 259 characters under " + folder.wstring(),
                         ERROR_FILENAME_EXCED_RANGE);
    }
    std::ofstream file(sample, std::ios::binary);
    for (int line = 0; line < 100; ++line) file << "brimlok-check sample line " << line << "\r\n";
    if (!file) throw Win32Error(L"writing " + sample.wstring(), ERROR_WRITE_FAULT);
    return sample.wstring();
}

// The worst outcome of an entry point's calls is the one the table shows.
void Add(EntryPointResult& result, const CallAssessment& call, const std::wstring& context = {}) {
    if (result.outcome.empty() || (result.outcome == L"returned" && !call.Breaches().empty())) {
        result.outcome = call.Outcome();
    }
    for (const std::wstring& breach : call.Breaches()) result.breaches.push_back(context + breach);
}

void Add(EntryPointResult& result, const std::vector<std::wstring>& breaches, const std::wstring& context = {}) {
    for (const std::wstring& breach : breaches) result.breaches.push_back(context + breach);
}

std::wstring Joined(const std::vector<std::wstring>& parts) {
    std::wstring joined;
    for (const std::wstring& part : parts) joined += (joined.empty() ? L"" : L"; ") + part;
    return joined.empty() ? L"the check could not tell why" : joined;
}

Probe ProbeFor(std::string_view entryPoint) {
    if (entryPoint == "Brimlok_CreateSafeBox") return Probe::CreateSafeBox;
    if (entryPoint == "Brimlok_CreateJunction") return Probe::CreateJunctionCleared;
    if (entryPoint == "Brimlok_EncFile") return Probe::EncFile;
    if (entryPoint == "Brimlok_DecFile") return Probe::DecFile;
    if (entryPoint == "Brimlok_CreateVisitJunctionDirectory") return Probe::CreateVisitJunctionDirectory;
    if (entryPoint == "Brimlok_GetRootPathList") return Probe::GetRootPathList;
    return Probe::DeleteSafebox;
}

}  // namespace

Checker::Checker(CheckRequest request, const StandardStream& output, const StandardStream& errors)
    : m_request(std::move(request)), m_output(output), m_errors(errors) {}

int Checker::Run() {
    std::wstring libraryPath = FullPath(m_request.libraryPath);
    std::wstring problem = ModuleFile(libraryPath).Problem();
    if (!problem.empty()) {
        m_errors.Write(L"brimlok-check: " + libraryPath + L": " + problem + L"\n" + CommandLine::kUsage);
        return kUsageError;
    }
    return CheckLibrary(libraryPath);
}

int Checker::CheckLibrary(const std::wstring& libraryPath) {
    TempFolder work;
    ProbeRunner runner(libraryPath, work.Path(), WriteSample(work.Path()), m_request.timeoutSeconds * 1000);
    ProbeOutcome exports = runner.Run(Probe::Exports);
    if (exports.report.exports.size() != kEntryPoints.size()) {
        CallAssessment load(exports, L"");
        m_output.Write(L"brimlok-check: " + libraryPath + L"\n\nThe library cannot be used: " +
                       Joined(load.Breaches()) + L"\n\nResult: the library breaks the contract.\n");
        return kBroken;
    }
    std::vector<EntryPointResult> results;
    for (const EntryPointInfo& entryPoint : kEntryPoints) results.push_back(Check(entryPoint, runner, exports.report));
    bool broken = std::any_of(results.begin(), results.end(), [](const auto& result) { return result.Broken(); });
    m_output.Write(ReportTable(libraryPath, std::move(results)).Render());
    return broken ? kBroken : kKept;
}

EntryPointResult Checker::Check(const EntryPointInfo& entryPoint, const ProbeRunner& runner,
                                const ProbeReport& exports) const {
    EntryPointResult result;
    result.name = entryPoint.name;
    result.text = L"-";
    auto found = exports.exports.find(entryPoint.name);
    result.found = found != exports.exports.end() && found->second;
    if (!result.found) {
        result.outcome = L"not called";
        result.breaches.push_back(L"not exported: GetProcAddress finds no \"" + text::FromUtf8(entryPoint.name) +
                                  L"\" (names are case-sensitive)");
        return result;
    }
    Probe probe = ProbeFor(entryPoint.name);
    if (probe == Probe::DeleteSafebox && !m_request.destructive) {
        Skip(result);
    } else if (entryPoint.kind == BufferKind::None) {
        CheckVisitDirectory(result, runner);
    } else if (entryPoint.kind == BufferKind::RootPathList) {
        CheckRootPathList(result, runner);
    } else {
        CheckErrorText(result, runner, probe);
        if (probe == Probe::CreateJunctionCleared) CheckLeftover(result, runner);
    }
    return result;
}

void Checker::CheckErrorText(EntryPointResult& result, const ProbeRunner& runner, Probe probe) const {
    ProbeOutcome outcome = runner.Run(probe);
    CallAssessment call(outcome, kErrorTextCapacity);
    Add(result, call);
    if (!call.Returned()) return;
    ErrorTextAssessment errorText(outcome.report.buffer);
    result.text = errorText.Summary();
    result.refused = !errorText.Text().empty();
    Add(result, errorText.Breaches());
}

// The console clears the buffer between its two start-up calls; a caller that
// does not passes the area creation's failure text on to the junction call.
void Checker::CheckLeftover(EntryPointResult& result, const ProbeRunner& runner) const {
    ProbeOutcome outcome = runner.Run(Probe::CreateJunctionLeftover);
    const std::wstring context = L"with a leftover text in the buffer: ";
    CallAssessment call(outcome, kErrorTextCapacity);
    Add(result, call, context);
    if (!call.Returned()) return;
    ErrorTextAssessment errorText(outcome.report.buffer, kLeftoverText.size());
    Add(result, errorText.Breaches(), context);
    if (errorText.Terminated() && errorText.Text() == kLeftoverText) {
        result.breaches.push_back(
            L"relies on a cleared buffer: called with a leftover text in the buffer, as a caller sharing one buffer "
            L"between the two start-up calls passes it, it handed that text back as if it were its own failure text");
    }
}

void Checker::CheckVisitDirectory(EntryPointResult& result, const ProbeRunner& runner) const {
    ProbeOutcome outcome = runner.Run(Probe::CreateVisitJunctionDirectory);
    CallAssessment call(outcome, L"");
    Add(result, call);
    if (call.Returned() && outcome.report.visitFolderPresent == false) {
        result.remark =
            L"C:\\TessavoWorkDir_Visit does not exist after the call (the console asks the shell to open it)";
    }
}

void Checker::CheckRootPathList(EntryPointResult& result, const ProbeRunner& runner) const {
    ProbeOutcome outcome = runner.Run(Probe::GetRootPathList);
    CallAssessment call(outcome, kRootPathListCapacity);
    Add(result, call);
    if (!call.Returned()) return;
    RootPathListAssessment list(outcome.report.buffer, outcome.report.codePage.value_or(GetACP()));
    result.text = list.Summary();
    Add(result, list.Breaches());
}

void Checker::Skip(EntryPointResult& result) const {
    result.skipped = true;
    result.outcome = L"not called";
    result.remark = L"skipped: it removes the real area; run with --destructive to call it";
}
