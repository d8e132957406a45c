#include "ProbeChild.h"

#include "CrashReporter.h"
#include "ExportNames.h"
#include "InputChild.h"
#include "common/SystemError.h"
#include "common/Utf8.h"
#include "library/EntryPoints.h"

#include <optional>
#include <string>

namespace {

// The call that undoes a repeated file call, so every repeat meets the file as the first did.
std::optional<Probe> Counterpart(Probe probe) {
    if (probe == Probe::EncFile) return Probe::DecFile;
    if (probe == Probe::DecFile) return Probe::EncFile;
    return std::nullopt;
}

}  // namespace

ProbeChild::ProbeChild(ProbeRequest request) : m_request(std::move(request)) {}

int ProbeChild::Run() {
    // A crash or a system error box must end this child, never wait for a person.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    try {
        ReportWriter report(m_request.reportPath);
        try {
            RunProbe(report);
        } catch (const SystemError& error) {
            report.Line("error " + ToUtf8(error.Message()));
        }
    } catch (const SystemError&) {
        return 3;
    }
    return 0;
}

void ProbeChild::RunProbe(const ReportWriter& report) {
    CrashReporter crashes(report);
    report.Line("phase load");
    // By its full path only; what it needs is looked up beside it and in the system folder.
    UniqueModule library(LoadLibraryExW(m_request.libraryPath.c_str(), nullptr,
                                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!library) {
        report.Line("load-error " + std::to_string(GetLastError()));
        return;
    }
    report.Line("acp " + std::to_string(GetACP()));
    crashes.Watch(library.get());
    GuardedCall call(report, library.get());
    if (m_request.probe == Probe::Exports) {
        CheckExports(report, library.get());
    } else if (m_request.probe == Probe::Sequence) {
        RunSequence(call);
    } else {
        StartUp(call);
        if (m_request.probe == Probe::Inputs) {
            InputChild(call, m_request.workFolder, m_request.from, m_request.input).Run(report);
        } else if (m_request.repeat > 0) {
            CallRepeatedly(report, call);
        } else {
            CallOnce(report, call);
        }
    }
    // The console keeps the library to the end of its process; unloading it is the last thing it does.
    report.Line("phase unload");
    library.reset();
}

void ProbeChild::CheckExports(const ReportWriter& report, HMODULE library) const {
    ExportNames names(library);
    for (const brimlok::EntryPointInfo& entryPoint : brimlok::kEntryPoints) {
        bool found = GetProcAddress(library, entryPoint.name.data()) != nullptr;
        report.Line("export " + std::string(entryPoint.name) + (found ? " 1" : " 0"));
        if (found) continue;
        for (const std::string& similar : names.NearMisses(entryPoint.name)) {
            report.Line("near-miss " + std::string(entryPoint.name) + " " + similar);
        }
    }
}

// As the console starts: one buffer, cleared before each of the two calls.
void ProbeChild::StartUp(const GuardedCall& call) const {
    std::optional<GuardPagedBuffer> buffer = GuardedCall::BufferFor(Probe::CreateSafeBox);
    for (Probe probe : m_request.startUp) {
        if (FARPROC found = call.Find(probe)) call.Make(probe, found, {}, &*buffer, CallLabel{0, {}, true, false});
    }
}

void ProbeChild::CallOnce(const ReportWriter& report, const GuardedCall& call) const {
    FARPROC found = call.Find(m_request.probe);
    if (found == nullptr) return report.Line("missing");
    std::optional<GuardPagedBuffer> buffer = GuardedCall::BufferFor(m_request.probe);
    call.Make(m_request.probe, found, m_request.filePath, buffer ? &*buffer : nullptr, CallLabel{1, {}, true, false});
}

// One "repeat" line per measured call: its duration and the change of each counter across it.
void ProbeChild::CallRepeatedly(const ReportWriter& report, const GuardedCall& call) const {
    Probe probe = m_request.probe;
    FARPROC measured = call.Find(probe);
    if (measured == nullptr) return report.Line("missing");
    std::optional<Probe> undo = m_request.undo ? Counterpart(probe) : std::nullopt;
    FARPROC undoing = undo ? call.Find(*undo) : nullptr;
    // Called only when undoing was found, which needs undo: a plain value no optimiser takes for unset.
    Probe undoProbe = undo.value_or(probe);
    std::optional<GuardPagedBuffer> buffer = GuardedCall::BufferFor(probe);
    const GuardPagedBuffer* used = buffer ? &*buffer : nullptr;
    const std::wstring& file = m_request.filePath;
    for (unsigned number = 1; number <= m_request.repeat; ++number) {
        // Decrypting needs an encrypted file; encrypting needs it plain again afterwards.
        if (probe == Probe::DecFile && undoing != nullptr)
            call.Make(undoProbe, undoing, file, used, {number, {}, false, false});
        call.Make(probe, measured, file, used, {number, {}, false, true});
        if (probe == Probe::EncFile && undoing != nullptr)
            call.Make(undoProbe, undoing, file, used, {number, {}, false, false});
    }
    report.Line("repeated");
}

// Each call on its own buffer but the two start-up calls, which share one, as in the console.
void ProbeChild::RunSequence(const GuardedCall& call) const {
    std::optional<GuardPagedBuffer> startUp = GuardedCall::BufferFor(Probe::CreateSafeBox);
    for (Probe probe : m_request.calls) {
        FARPROC found = call.Find(probe);
        if (found == nullptr) continue;
        bool shared = probe == Probe::CreateSafeBox || probe == Probe::CreateJunctionCleared;
        std::optional<GuardPagedBuffer> own = shared ? std::nullopt : GuardedCall::BufferFor(probe);
        const GuardPagedBuffer* buffer = shared ? &*startUp : own ? &*own : nullptr;
        call.Make(probe, found, m_request.filePath, buffer, CallLabel{1, {}, true, false});
    }
}
