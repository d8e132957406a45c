/*
 * Checks one Brimlok library and publishes the result. Run validates the module file, times
 * CheckLibrary and hands the report to Publish. CheckLibrary makes a work folder holding a sample
 * file, has a child list the exports, and passes on to CheckEntryPoints. That method examines
 * every entry point but the last alone in a child, runs the sequence, inputs, behaviour and repeat
 * sections, and then examines the last one. It then fills in reproducing command lines and sets
 * the verdict. m_crashed and m_hung, filled by OwnCall, decide which later calls are still made;
 * m_report must point at the live report before any examination attributes findings.
 */
#include "Checker.h"

#include "BehaviourCheck.h"
#include "CallAssessment.h"
#include "ErrorTextAssessment.h"
#include "ExportNames.h"
#include "InputMatrix.h"
#include "JUnitReport.h"
#include "JsonReport.h"
#include "ModuleFile.h"
#include "ReportTable.h"
#include "RootPathListAssessment.h"
#include "Text.h"
#include "WorkFolder.h"
#include "common/Files.h"
#include "common/SystemError.h"
#include "common/Utf8.h"
#include "library/Brimlok.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace {

// These capacities are shown in check titles and passed to CallAssessment as the size a call's
// buffer is judged against.
const std::wstring kErrorTextCapacity = std::to_wstring(brimlok::kErrorTextCapacity) + L" characters";
const std::wstring kRootPathListCapacity = std::to_wstring(brimlok::kRootPathListCapacity) + L" bytes";

std::wstring FullPath(const std::wstring& path) {
    // Uses the same two-call pattern as a current-directory read. Any failure returns the path
    // exactly as it was given.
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

// The file EncFile and DecFile work on: ours, in our own folder, removed with it.
std::wstring WriteSample(const std::wstring& folder) {
    std::wstring sample = folder + L"\\sample.txt";
    // The path must fit in kPathCapacity with room for its terminator. A path whose length reaches
    // that capacity is refused with a thrown SystemError rather than a finding.
    if (sample.size() >= static_cast<std::size_t>(brimlok::kPathCapacity)) {
        throw SystemError(L"a sample path of at most 259 characters under " + folder, ERROR_FILENAME_EXCED_RANGE);
    }
    std::string lines;
    // 100 numbered lines, each ending in CRLF, so the sample's content is known and is plain text.
    for (int line = 0; line < 100; ++line) lines += "brimlok-check sample line " + std::to_string(line) + "\r\n";
    if (!WriteWholeFile(sample, lines)) throw SystemError(L"writing " + sample, ERROR_WRITE_FAULT);
    return sample;
}

Check& CallCheck(EntryPointResult& result) {
    return result.CheckOf("call", L"the call returns and writes nothing outside its buffer");
}

Check& ErrorTextCheck(EntryPointResult& result) {
    return result.CheckOf("error-text", L"a failure text is terminated within " + kErrorTextCapacity +
                                            L" and nothing follows its terminator");
}

// Every finding gets the same prefix; Check::Add drops a prefixed finding that the check already
// holds.
void Record(Check& check, const std::vector<std::wstring>& findings, const std::wstring& context = {}) {
    for (const std::wstring& finding : findings) check.Add(context + finding);
}

// The worst outcome of an entry point's calls is the one the table shows.
void Add(EntryPointResult& result, Check& check, const CallAssessment& call, const std::wstring& context = {}) {
    // The first call's outcome is always taken. After that, only a row still showing Returned is
    // replaced, and only by a call with breaches. So a row that shows a crash or a hang keeps it:
    // a later call cannot overwrite it.
    bool first = result.outcome.end == CallEnd::NotCalled;
    if (first || (result.outcome.end == CallEnd::Returned && !call.Breaches().empty())) result.outcome = call.Outcome();
    Record(check, call.Breaches(), context);
}

void Time(EntryPointResult& result, const ProbeOutcome& outcome) {
    // Without a timing from the child, the row keeps its earlier median.
    if (!outcome.report.microseconds) return;
    // Converts microseconds to milliseconds: 2500 µs becomes 2.5 ms, stored on both the row and
    // its call check.
    result.medianMs = *outcome.report.microseconds / 1000.0;
    CallCheck(result).milliseconds = result.medianMs;
}

std::wstring Joined(const std::vector<std::wstring>& parts) {
    std::wstring joined;
    // Parts are joined with "; ". A run whose assessment gives no breach still gets a problem
    // text.
    for (const std::wstring& part : parts) joined += (joined.empty() ? L"" : L"; ") + part;
    return joined.empty() ? L"the check could not tell why" : joined;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // find_first_of returns npos when there is no further line break, and min clamps that to
        // the end. A CRLF pair leaves an empty piece that the next line skips, so "C:\a\r\nC:\b"
        // gives two lines.
        std::size_t end = std::min(text.find_first_of(L"\r\n", start), text.size());
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A name that is not valid UTF-8 becomes an empty string.
std::wstring Wide(std::string_view name) { return FromUtf8(name).value_or(L""); }

std::wstring EntryPointOf(const CallRecord& call) {
    std::optional<Probe> probe = ProbeNamed(Wide(call.probe));
    // A probe name that matches a known probe is shown as that probe's entry point; any other name
    // is shown as it stands.
    return probe ? Wide(InfoOf(*probe).entryPoint) : Wide(call.probe);
}

std::wstring StartUpContext(const CallRecord& call) {
    // Call number 0 marks a start-up call. Only such a call gets this prefix; numbered calls get
    // none.
    return call.number == 0 ? L"as one of the console's start-up calls made first in another call's process: " : L"";
}

bool Inside(const std::wstring& path, const std::wstring& folder) {
    // A case-insensitive prefix comparison. An empty folder matches no path, so listed paths are
    // not all skipped while the temporary folder is unknown.
    return !folder.empty() && _wcsnicmp(path.c_str(), folder.c_str(), folder.size()) == 0;
}

}  // namespace

Checker::Checker(CheckRequest request, const StandardStream& output, const StandardStream& errors)
    : m_request(std::move(request)),
      m_output(output),
      m_errors(errors),
      m_reproducer(m_request, FullPath(m_request.libraryPath)) {}

int Checker::Run() {
    std::wstring libraryPath = FullPath(m_request.libraryPath);
    std::wstring problem = ModuleFile(libraryPath).Problem();
    // A file that cannot be a usable module is a usage error: the message and the usage text go to
    // the error stream, and no report is written.
    if (!problem.empty()) {
        m_errors.Write(L"brimlok-check: " + libraryPath + L": " + problem + L"\n" + CommandLine::kUsage);
        return RunReport::kUsageError;
    }
    RunReport report;
    // m_report points at this local report only while Run is on the stack. OwnCall reads it, so
    // examinations must happen inside CheckLibrary.
    m_report = &report;
    report.libraryPath = libraryPath;
    report.request = m_request;
    LARGE_INTEGER start{};
    LARGE_INTEGER end{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&start);
    CheckLibrary(report);
    QueryPerformanceCounter(&end);
    QueryPerformanceFrequency(&frequency);
    // Converts elapsed counter ticks to milliseconds using the counter's frequency.
    report.milliseconds = static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
    // A report that could not be written turns the exit status into a usage error, whatever the
    // verdict was.
    return Publish(report) ? report.ExitStatus() : RunReport::kUsageError;
}

void Checker::CheckLibrary(RunReport& report) {
    // Whether the visitor folder existed before the run is recorded, so that a folder found
    // afterwards can be reported as already there.
    bool visitFolderBefore = FolderExists(brimlok::kVisitDirectory);
    {
        // Without --work-dir the default parent is used. Everything made for the run lives in this
        // folder and is removed before the block ends.
        WorkFolder work(m_request.workDir.empty() ? WorkFolder::kDefaultParent : m_request.workDir);
        report.temporaryFolder = work.Path();
        // The timeout is given in seconds and the runner takes it in milliseconds, so 30 seconds
        // becomes 30000.
        ProbeRunner runner(report.libraryPath, work.Path(), WriteSample(work.Path()), m_request.timeoutSeconds * 1000);
        ProbeOutcome exports = runner.Run(Probe::Exports);
        // The export map pairs each entry point name with whether GetProcAddress found it.
        bool anyExport = std::any_of(exports.report.exports.begin(), exports.report.exports.end(),
                                     [](const auto& exported) { return exported.second; });
        // A child that does not report one entry for each entry point did not get as far as
        // listing them, so the library counts as not loaded. The breaches of that child are joined
        // into the problem text.
        if (exports.report.exports.size() != brimlok::kEntryPoints.size()) {
            report.verdict = Verdict::NotLoaded;
            report.problem = Joined(CallAssessment(exports, L"").Breaches());
        } else if (!anyExport) {
            report.verdict = Verdict::NotALibrary;
            report.problem = L"it exports none of the seven entry points: this is no Brimlok library";
        } else {
            CheckEntryPoints(report, runner, exports.report);
        }
        // The folder is removed here, before FindLeftovers runs, so anything still found inside it
        // afterwards does not count as a leftover.
        report.temporaryRemoved = work.Remove();
    }
    FindLeftovers(report, visitFolderBefore);
}

// The destructive call comes last, after the other sections, which need the area.
void Checker::CheckEntryPoints(RunReport& report, ProbeRunner& runner, const ProbeReport& exports) {
    const brimlok::EntryPointInfo& last = brimlok::kEntryPoints.back();
    for (const brimlok::EntryPointInfo& entryPoint : brimlok::kEntryPoints) {
        // Entries are compared by address, so only the last table entry is held back, even if
        // another entry is equal to it.
        if (&entryPoint == &last) continue;
        report.entryPoints.push_back(Examine(entryPoint, runner, exports));
        // Every later child starts as the console's process does, once those calls proved sound alone.
        auto alone = [&](brimlok::EntryPoint which) {
            std::string_view name = brimlok::NameOf(which);
            return !m_crashed.count(name) && !m_hung.count(name);
        };
        runner.StartUpFirst(alone(brimlok::EntryPoint::CreateSafeBox), alone(brimlok::EntryPoint::CreateJunction));
    }
    // The sections run while the area still exists; only then does the last entry point, which may
    // remove the area, get examined.
    RunSections(report, runner, exports);
    report.entryPoints.push_back(Examine(last, runner, exports));
    FillReproducers(report);
    // The verdict is Broken when any row is broken, leaks or misbehaves, or when any behaviour
    // check failed; otherwise it is Kept.
    bool failed = std::any_of(report.entryPoints.begin(), report.entryPoints.end(), [](const auto& result) {
        return result.Broken() || result.Leaks() || result.Misbehaves();
    });
    failed = failed || std::any_of(report.behaviour.begin(), report.behaviour.end(),
                                   [](const auto& check) { return check.Failed(); });
    report.verdict = failed ? Verdict::Broken : Verdict::Kept;
}

// Each call makes a new attribution, with an empty set of things already said. Repeats are
// therefore suppressed only within one attribution's lifetime.
CallAttribution Checker::Attribution(RunReport& report) { return CallAttribution(report, m_hung); }

bool Checker::Usable(const ProbeReport& exports, std::string_view name) const {
    auto found = exports.exports.find(name);
    // A name counts as usable when it was selected, was found in the export map, was exported and
    // did not hang alone. A crash alone does not make it unusable here.
    return m_request.Selected(name) && found != exports.exports.end() && found->second && !m_hung.count(name);
}

void Checker::RunSections(RunReport& report, const ProbeRunner& runner, const ProbeReport& exports) {
    if (m_request.Runs(L"sequence")) CheckSequence(report, runner);
    constexpr std::string_view kEncFile = brimlok::NameOf(brimlok::EntryPoint::EncFile);
    constexpr std::string_view kDecFile = brimlok::NameOf(brimlok::EntryPoint::DecFile);
    bool encrypt = Usable(exports, kEncFile);
    bool decrypt = Usable(exports, kDecFile);
    // The input matrix makes round trips, so it runs only when both file calls are usable.
    if (!m_request.contractOnly && m_request.Runs(L"inputs") && encrypt && decrypt) CheckInputs(report, runner);
    // The behaviour checks run when at least one of the two file calls is usable; each behaviour
    // check is told which entry points it may call.
    if (!m_request.contractOnly && m_request.Runs(L"behaviour") && (encrypt || decrypt)) {
        auto usable = [&](std::string_view name) { return Usable(exports, name); };
        report.behaviour = BehaviourCheck(runner, runner.WorkFolder(), usable).Run();
    }
    if (!m_request.Runs(L"repeat")) return;
    // A file call is undone by its counterpart when that one returned alone; each call answers for itself.
    auto sound = [&](std::string_view name) {
        // A name counts as sound only when its row was found and the call neither crashed nor hung
        // alone. Undoing is used only when both file calls are sound.
        return std::any_of(report.entryPoints.begin(), report.entryPoints.end(), [&](const auto& result) {
            return result.name == name && result.found && !FailedAlone(name);
        });
    };
    bool undo = sound(kEncFile) && sound(kDecFile);
    for (EntryPointResult& result : report.entryPoints) CheckRepeated(report, result, runner, undo);
}

// Crashed or hung on its own already: reported, and not called again.
bool Checker::FailedAlone(std::string_view entryPoint) const {
    return m_crashed.count(entryPoint) != 0 || m_hung.count(entryPoint) != 0;
}

EntryPointResult Checker::Examine(const brimlok::EntryPointInfo& entryPoint, const ProbeRunner& runner,
                                  const ProbeReport& exports) {
    EntryPointResult result;
    result.name = entryPoint.name;
    // "-" is what the table shows for a row that never produced a text.
    result.text = L"-";
    result.fullText = L"-";
    auto found = exports.exports.find(entryPoint.name);
    result.found = found != exports.exports.end() && found->second;
    std::optional<Probe> probe = ProbeFor(entryPoint.name);
    // A row that was not selected is skipped before its "exported" check is even made, so it
    // carries no exported verdict.
    if (!m_request.Selected(entryPoint.name)) {
        Skip(result, L"not selected (--only)");
        return result;
    }
    // The check is made before the export test, so a row that was found still shows a passing
    // "exported" check.
    result.CheckOf("exported", L"exported under its exact name");
    if (!result.found || !probe) {
        NotExported(result, exports);
        return result;
    }
    // The area-removing call is made only with --destructive. Without it, the row is marked
    // skipped instead.
    if (*probe == Probe::DeleteSafebox && !m_request.destructive) {
        Skip(result, L"it removes the real area; run with --destructive to call it");
    } else if (!m_request.Runs(L"contract")) {
        result.remark = L"not called alone: --section " + m_request.section;
    } else if (entryPoint.kind == brimlok::BufferKind::None) {
        CheckVisitDirectory(result, runner);
    } else if (entryPoint.kind == brimlok::BufferKind::RootPathList) {
        CheckRootPathList(result, runner);
    } else {
        CheckErrorText(result, runner, *probe);
        // The leftover variant runs only when the cleared call neither crashed nor hung alone.
        if (*probe == Probe::CreateJunctionCleared && !FailedAlone(result.name)) {
            CheckLeftover(result, runner);
        }
    }
    return result;
}

// A name nearly like it is named: the fix is then a line of a .def file.
void Checker::NotExported(EntryPointResult& result, const ProbeReport& exports) const {
    Check& exported = result.CheckOf("exported", L"exported under its exact name");
    std::wstring name = Wide(result.name);
    // Without near misses, the finding simply says the name was not found. With them, each similar
    // name gets its own finding.
    auto similar = exports.nearMisses.find(result.name);
    if (similar == exports.nearMisses.end()) {
        exported.Add(L"not exported: GetProcAddress finds no \"" + name + L"\" (names are case-sensitive)");
        return;
    }
    for (const std::string& other : similar->second) {
        std::wstring shown = L"exported as \"" + Wide(other) + L"\"";
        // A name that undecoration changes counts as decorated. Every other near miss is taken to
        // differ from the wanted name only in case.
        if (ExportNames::Undecorated(other) != other) {
            exported.Add(shown + L", a decorated name: export it undecorated as \"" + name +
                         L"\", for example with a .def file");
        } else {
            exported.Add(shown + L", a name that differs only in case: names are case-sensitive, export it as \"" +
                         name + L"\"");
        }
    }
}

bool Checker::OwnCall(EntryPointResult& result, const ProbeOutcome& outcome) {
    const std::vector<CallRecord>& calls = outcome.report.calls;
    // The start-up call failed when the child's last record has number 0 and did not return. Only
    // then is this entry point's own call counted as never made.
    bool startUpFailed = !calls.empty() && calls.back().number == 0 && !calls.back().returned;
    if (!startUpFailed) {
        // A call that did not return is counted as crashed even when it hung, so FailedAlone holds
        // for either; a hang also goes into m_hung, which Usable checks.
        if (!outcome.report.returned) m_crashed.insert(std::string(result.name));
        if (outcome.hungAfterMs) m_hung.insert(std::string(result.name));
        if (outcome.report.returned) {
            // Side effects are read only from the last call, and only when it returned.
            Attribution(*m_report).SideEffects(result, outcome.report.LastCall(), {});
        }
        return true;
    }
    // The rows are not in the report yet while they are examined: this one's start-up call answers for itself.
    result.remark = L"not called: a start-up call before it in its process did not return";
    // The start-up failure is attributed to the start-up entry point's row, with a contract
    // reproducer for that entry point. This row itself gets only the remark.
    Attribution(*m_report).Attribute(
        outcome, "call", L"the call returns and writes nothing outside its buffer", StartUpContext,
        [&](const CallRecord&, std::string_view entryPoint) { return m_reproducer.Command(L"contract", entryPoint); });
    return false;
}

void Checker::CheckErrorText(EntryPointResult& result, const ProbeRunner& runner, Probe probe) {
    ProbeOutcome outcome = runner.Run(probe);
    if (!OwnCall(result, outcome)) return;
    CallAssessment call(outcome, kErrorTextCapacity);
    Add(result, CallCheck(result), call);
    Time(result, outcome);
    // Only a returned call left a buffer worth reading.
    if (!call.Returned()) return;
    ErrorTextAssessment errorText(outcome.report.buffer);
    result.text = errorText.Summary();
    // The unlimited summary is the full text for the reports; the default summary is the short one
    // for the table.
    result.fullText = errorText.Summary(std::numeric_limits<std::size_t>::max());
    // A call counts as refused when it left any failure text in the buffer.
    result.refused = !errorText.Text().empty();
    Record(ErrorTextCheck(result), errorText.Breaches());
}

// The console clears the buffer between its two start-up calls; a caller that
// does not passes the area creation's failure text on to the junction call.
void Checker::CheckLeftover(EntryPointResult& result, const ProbeRunner& runner) {
    ProbeOutcome outcome = runner.Run(Probe::CreateJunctionLeftover);
    if (!OwnCall(result, outcome)) return;
    const std::wstring context = L"with a leftover text in the buffer: ";
    Check& check = result.CheckOf("cleared-buffer", L"a leftover text in the buffer is not handed back as its own");
    CallAssessment call(outcome, kErrorTextCapacity);
    Add(result, check, call, context);
    if (!call.Returned()) return;
    // The length of the leftover text is passed, so the assessment knows how much of the buffer
    // was prefilled.
    ErrorTextAssessment errorText(outcome.report.buffer, kLeftoverText.size());
    Record(check, errorText.Breaches(), context);
    // The call relies on a cleared buffer only when it returned a terminated text equal to the
    // leftover. A text that merely begins the same way is not flagged.
    if (errorText.Terminated() && errorText.Text() == kLeftoverText) {
        check.Add(
            L"relies on a cleared buffer: called with a leftover text in the buffer, as a caller sharing one buffer "
            L"between the two start-up calls passes it, it handed that text back as if it were its own failure text");
    }
}

void Checker::CheckVisitDirectory(EntryPointResult& result, const ProbeRunner& runner) {
    result.CheckOf("visit-folder", text::VisitFolderCheckTitle());
    ProbeOutcome outcome = runner.Run(Probe::CreateVisitJunctionDirectory);
    if (!OwnCall(result, outcome)) return;
    CallAssessment call(outcome, L"");
    Add(result, CallCheck(result), call);
    Time(result, outcome);
}

void Checker::CheckRootPathList(EntryPointResult& result, const ProbeRunner& runner) {
    ProbeOutcome outcome = runner.Run(Probe::GetRootPathList);
    if (!OwnCall(result, outcome)) return;
    CallAssessment call(outcome, kRootPathListCapacity);
    Add(result, CallCheck(result), call);
    Time(result, outcome);
    if (!call.Returned()) return;
    // The child's code page is used when it reported one, and this process's ANSI code page
    // otherwise.
    RootPathListAssessment list(outcome.report.buffer, outcome.report.codePage.value_or(GetACP()));
    result.text = list.Summary();
    result.fullText = list.Summary(std::numeric_limits<std::size_t>::max());
    // The list is kept for FindLeftovers, which reports each listed path that still exists after
    // the run.
    m_rootPathList = list.Text();
    Check& check = result.CheckOf("root-path-list", L"the root path list is terminated within " +
                                                        kRootPathListCapacity + L", ANSI code page text");
    Record(check, list.Breaches());
    // Warnings replace the check's earlier warnings instead of adding to them.
    check.warnings = list.Warnings();
}

// The console's own calls in its order, in one process, as a user who presses
// each button once meets them; what crashed or hung alone is left out.
void Checker::CheckSequence(RunReport& report, const ProbeRunner& runner) {
    ProbeOptions options;
    const std::wstring title = L"called in the console's sequence in one process, it returns and keeps the contract";
    for (EntryPointResult& result : report.entryPoints) {
        std::optional<Probe> probe = ProbeFor(result.name);
        // Rows that were not found, were skipped or failed alone are left out of the sequence and
        // get no sequence check.
        if (!probe || !result.found || result.skipped || FailedAlone(result.name)) continue;
        options.calls.push_back(*probe);
        result.CheckOf("sequence", title);
    }
    // When nothing is left to call, no child is started and no sequence check exists.
    if (options.calls.empty()) return;
    ProbeOutcome outcome = runner.Run(Probe::Sequence, options);
    std::wstring previous;
    Attribution(report).Attribute(
        outcome, "sequence", title,
        [&](const CallRecord& call) {
            // previous is captured by reference and advanced inside the lambda. The context is
            // therefore right only if Attribute asks for it once per call, in call order: a third
            // call reads "after" the second call's entry point.
            std::wstring context = L"in the console's sequence in one process, " +
                                   (previous.empty() ? L"as its first call" : L"after " + previous) + L": ";
            previous = EntryPointOf(call);
            return context;
        },
        [&](const CallRecord&, std::string_view) { return m_reproducer.Command(L"sequence"); });
}

// Each case a round trip in one child; a crash ends the child, and the next starts after the case it died in.
void Checker::CheckInputs(RunReport& report, const ProbeRunner& runner) {
    // One attribution serves every child of the matrix, so a breach that a later child meets again
    // is said only once.
    CallAttribution attribution = Attribution(report);
    const std::wstring title = L"every call of the input matrix returns and keeps the contract";
    const std::wstring roundTrip = L"every input of the input matrix makes a full round trip";
    for (brimlok::EntryPoint which : {brimlok::EntryPoint::EncFile, brimlok::EntryPoint::DecFile}) {
        // Both checks are made up front for both file calls, so they show as passed when no
        // finding arrives.
        attribution.RowOf(brimlok::NameOf(which))->CheckOf("inputs", title);
        attribution.RowOf(brimlok::NameOf(which))->CheckOf("round-trip", roundTrip, Section::Behaviour);
    }
    auto context = [](const CallRecord& call) {
        const InputCase* input = InputMatrix::Named(call.input);
        if (input == nullptr) return StartUpContext(call);
        return L"input " + std::wstring(input->name) + L" (" + std::wstring(input->description) + L"): ";
    };
    auto command = [&](const CallRecord& call, std::string_view) {
        // A start-up call, number 0, has no input of its own, so it is reproduced with the input
        // the user asked for, if any.
        return m_reproducer.Command(L"inputs", {}, call.number == 0 ? m_request.input : call.input);
    };
    const std::vector<InputCase>& cases = InputMatrix::Cases();
    ProbeOptions options;
    options.input = m_request.input;
    while (options.from < cases.size()) {
        ProbeOutcome outcome = runner.Run(Probe::Inputs, options);
        attribution.Attribute(outcome, "inputs", title, context, command);
        for (const ChildFinding& finding : outcome.report.findings) {
            CallRecord call;
            call.input = finding.input;
            EntryPointResult* row =
                attribution.RowOf(InfoOf(ProbeNamed(Wide(finding.probe)).value_or(Probe::EncFile)).entryPoint);
            row->CheckOf("round-trip", roundTrip, Section::Behaviour)
                .Add(context(call) + finding.text, command(call, row->name));
        }
        for (const auto& [name, why] : outcome.report.inputsSkipped) {
            // why is either "too-long" or a decimal system error code. strtoul gives 0 for
            // "too-long", but that value is used only in the other branch.
            DWORD error = static_cast<DWORD>(std::strtoul(why.c_str(), nullptr, 10));
            // Each skipped input overwrites the EncFile row's remark, so only the last one
            // reported remains.
            attribution.RowOf(brimlok::NameOf(brimlok::EntryPoint::EncFile))->remark =
                L"input " + name + L" not tried: " +
                (why == "too-long" ? L"the work folder's path is too long for it"
                                   : L"the checker could not make it here (" + SystemError::TextFor(error) +
                                         L"; under Wine a file name outside ASCII needs a UTF-8 Unix locale)");
        }
        const std::vector<CallRecord>& calls = outcome.report.calls;
        // The loop stops when the child finished the matrix, recorded no call, hung, or ran one
        // chosen input. Only a crash part way through starts another child.
        if (outcome.report.inputsDone || calls.empty() || outcome.hungAfterMs || !options.input.empty()) break;
        const InputCase* died = InputMatrix::Named(calls.back().input);
        if (died == nullptr) break;
        // The next child resumes just after the case the last one died in: a death at case index 4
        // sets from to 5. A case that crashes is therefore never retried.
        options.from = static_cast<std::size_t>(died - cases.data()) + 1;
    }
}

// Each call of the run judged as the first one is: a crash, a hang, a text
// left unterminated on call 3 is said as such, under the entry point that made
// the call; only a run in which every call returned can show a leak.
void Checker::CheckRepeated(RunReport& report, EntryPointResult& result, const ProbeRunner& runner, bool undo) {
    // A repeat count of 0 turns the section off. Rows that were skipped, not found or failed alone
    // are not repeated.
    if (m_request.repeat == 0 || result.skipped || !result.found || FailedAlone(result.name)) return;
    std::optional<Probe> probe = ProbeFor(result.name);
    if (!probe || *probe == Probe::DeleteSafebox) return;
    const std::wstring title = L"repeated calls in one process return and keep the contract";
    result.CheckOf("repeat", title);
    Check& leak = result.CheckOf("leak", L"repeated calls do not make handles, private bytes, GDI or USER objects grow",
                                 Section::Leak);
    ProbeOutcome outcome = runner.Repeat(*probe, m_request.repeat, undo);
    const std::wstring of = L" of " + std::to_wstring(m_request.repeat);
    // The probe's argument name is held as a narrow string to compare with each call record. A
    // record with any other probe name is an undo call.
    const std::string measured(InfoOf(*probe).argument.begin(), InfoOf(*probe).argument.end());
    Attribution(report).Attribute(
        outcome, "repeat", title,
        [&](const CallRecord& call) {
            if (call.number == 0) return StartUpContext(call);
            std::wstring context = L"on call " + std::to_wstring(call.number) + of;
            if (call.probe != measured) context += L", made to undo a repeated " + Wide(result.name);
            return context + L": ";
        },
        [&](const CallRecord&, std::string_view) { return m_reproducer.Command(L"repeat", result.name); });
    for (const CallRecord& call : outcome.report.calls) {
        // Only returned calls of the measured probe from number 2 on can set the remark, and only
        // the first of them does, since a remark set stops the rest.
        if (call.probe != measured || call.number < 2 || !call.returned || !result.remark.empty()) continue;
        // These two calls return no failure text, so they are never called refused.
        std::wstring text = *probe == Probe::GetRootPathList || *probe == Probe::CreateVisitJunctionDirectory
                                ? std::wstring()
                                : ErrorTextAssessment(call.buffer).Text();
        // A refusal is remarked only when the first call was not refused. So the remark marks a
        // call that began to be refused later in the run.
        if (!text.empty() && !result.refused) {
            result.remark = L"call " + std::to_wstring(call.number) + of + L" was refused: \"" +
                            text::Printable(text, ErrorTextAssessment::kShownCharacters) + L"\"";
        }
    }
    // The repeat records number exactly the requested count only when every call returned.
    // Anything short of that skips the leak check.
    if (outcome.report.repeats.size() != m_request.repeat) {
        leak.skipped = L"the repeated calls did not all return (see the repeat check)";
        return;
    }
    ResourceGrowth growth(outcome.report.repeats);
    result.growth = growth;
    result.medianMs = growth.MedianMs();
    // The leak check's time is the median call time multiplied by the number of calls, for example
    // 0.4 ms times 100 calls gives 40 ms.
    leak.milliseconds = growth.MedianMs() * static_cast<double>(growth.Calls());
    // Too few calls leave growth unmeasurable, so the check is skipped and never passes.
    if (growth.Calls() < ResourceGrowth::kMinimumCalls) {
        leak.skipped = L"a leak needs --repeat " + std::to_wstring(ResourceGrowth::kMinimumCalls) + L" or more";
        return;
    }
    Record(leak, growth.Findings());
}

void Checker::Skip(EntryPointResult& result, const std::wstring& why) const {
    result.skipped = true;
    // A skipped row shows NotCalled even if an earlier step set another outcome.
    result.outcome = {CallEnd::NotCalled};
    result.remark = L"skipped: " + why;
    result.CheckOf("call", L"the call returns and writes nothing outside its buffer").skipped = why;
}

// Every finding gets the command line that makes its one call again.
void Checker::FillReproducers(RunReport& report) const {
    auto fill = [&](Check& check, std::string_view entryPoint) {
        // reproduce is resized to match findings, since a check filled by assignment can have
        // fewer commands than findings.
        check.reproduce.resize(check.findings.size());
        for (std::wstring& command : check.reproduce) {
            if (!command.empty()) continue;
            // A command already given is kept. Behaviour checks other than round-trip reproduce
            // through the whole behaviour section; every other check uses the section of its id
            // and its entry point.
            command = check.section == Section::Behaviour && check.id != "round-trip"
                          ? m_reproducer.Command(L"behaviour")
                          : m_reproducer.Command(Reproducer::SectionOf(check.id), entryPoint);
        }
    };
    for (EntryPointResult& result : report.entryPoints) {
        for (Check& check : result.checks) fill(check, result.name);
    }
    for (Check& check : report.behaviour) fill(check, {});
}

void Checker::FindLeftovers(RunReport& report, bool visitFolderBefore) const {
    // The visitor folder is reported whenever it exists, with whether it existed before the run.
    if (FolderExists(brimlok::kVisitDirectory)) {
        report.leftBehind.push_back({brimlok::kVisitDirectory, L"the visitor directory", visitFolderBefore});
    }
    for (const std::wstring& line : Lines(m_rootPathList)) {
        // Paths inside the removed work folder and paths that no longer exist are not leftovers.
        if (Inside(line, report.temporaryFolder) || GetFileAttributesW(line.c_str()) == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        report.leftBehind.push_back({line, L"the area, as Brimlok_GetRootPathList lists it", false});
    }
}

bool Checker::Publish(const RunReport& report) const {
    // The table goes to standard output only when neither report is written there, so a report
    // sent to "-" stays parseable.
    bool tableToOutput = report.request.jsonPath != L"-" && report.request.junitPath != L"-";
    if (tableToOutput) m_output.Write(ReportTable(report).Render());
    bool written = true;
    auto write = [&](const std::wstring& path, const std::string& content) {
        if (path.empty()) return;
        // A report sent to "-" goes to standard output as raw bytes; a failed write to standard
        // output does not clear written.
        if (path == L"-") return m_output.WriteBytes(content);
        if (!WriteWholeFile(path, content)) {
            m_errors.Write(L"brimlok-check: cannot write the report " + path + L"\n");
            written = false;
        }
    };
    // A report is rendered only when its path was given.
    write(report.request.junitPath, report.request.junitPath.empty() ? std::string() : JUnitReport(report).Render());
    write(report.request.jsonPath, report.request.jsonPath.empty() ? std::string() : JsonReport(report).Render());
    return written;
}
