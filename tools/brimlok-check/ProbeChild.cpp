#include "ProbeChild.h"

#include "CrashReporter.h"
#include "ResourceCounters.h"
#include "Text.h"
#include "Win32Error.h"
#include "common/Utf8.h"
#include "library/Brimlok.h"
#include "library/EntryPoints.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr wchar_t kVisitFolder[] = L"C:\\TessavoWorkDir_Visit";

// GetProcAddress gives an untyped pointer; the declaration in the library header gives the type.
template <class Function>
Function As(FARPROC found) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

std::string LayoutLine(const GuardedBuffer& buffer) {
    char line[64];
    std::snprintf(line, sizeof line, "layout %llx %zu",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(buffer.Data())), buffer.Bytes());
    return line;
}

std::string DurationLine(double microseconds) {
    char line[48];
    std::snprintf(line, sizeof line, "duration %.1f", microseconds);
    return line;
}

// What the buffer and the bytes around it hold after a call that returned.
void WriteAfterCall(const ReportWriter& report, const GuardedBuffer& buffer, double microseconds) {
    report.Line("returned");
    report.Line(DurationLine(microseconds));
    auto damage = buffer.SentinelDamage();
    report.Line(damage ? "sentinel damaged " + std::to_string(*damage) : "sentinel intact");
    report.Line("buffer " + text::Hex(buffer.Contents()));
}

std::optional<GuardedBuffer> BufferFor(Probe probe) {
    switch (probe) {
        case Probe::CreateVisitJunctionDirectory:
            return std::nullopt;
        case Probe::GetRootPathList:
            return GuardedBuffer(brimlok::kRootPathListCapacity);
        default:
            return GuardedBuffer(brimlok::kErrorTextCapacity * sizeof(wchar_t));
    }
}

// Cleared as the console clears it, or holding the leftover of a failed area creation.
void Prepare(const GuardedBuffer& buffer, Probe probe) {
    std::fill_n(buffer.Data(), buffer.Bytes(), std::uint8_t{0});
    if (probe == Probe::CreateJunctionLeftover) {
        std::copy(kLeftoverText.begin(), kLeftoverText.end(), reinterpret_cast<wchar_t*>(buffer.Data()));
    }
}

double Microseconds(LARGE_INTEGER start, LARGE_INTEGER end) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

std::string Change(const std::optional<std::int64_t>& before, const std::optional<std::int64_t>& after) {
    return before && after ? std::to_string(*after - *before) : "-";
}

std::string RepeatLine(double microseconds, const CounterValues& before, const CounterValues& after) {
    char start[48];
    std::snprintf(start, sizeof start, "repeat %.1f", microseconds);
    std::string line = start;
    for (std::size_t index = 0; index < before.size(); ++index) {
        line += ' ';
        line += Change(before[index], after[index]);
    }
    return line;
}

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
        } catch (const Win32Error& error) {
            report.Line("error " + ToUtf8(error.Message()));
        }
    } catch (const Win32Error&) {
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
    if (m_request.probe == Probe::Exports) {
        CheckExports(report, library.get());
    } else if (m_request.repeat > 0) {
        CallRepeatedly(report, library.get());
    } else if (FARPROC found = GetProcAddress(library.get(), InfoOf(m_request.probe).entryPoint.data())) {
        CallEntryPoint(report, found);
    } else {
        report.Line("missing");
    }
    // The console keeps the library to the end of its process; unloading it is the last thing it does.
    report.Line("phase unload");
    library.reset();
}

void ProbeChild::CheckExports(const ReportWriter& report, HMODULE library) const {
    for (const brimlok::EntryPointInfo& entryPoint : brimlok::kEntryPoints) {
        bool found = GetProcAddress(library, entryPoint.name.data()) != nullptr;
        report.Line("export " + std::string(entryPoint.name) + (found ? " 1" : " 0"));
    }
}

void ProbeChild::CallEntryPoint(const ReportWriter& report, FARPROC entryPoint) const {
    if (m_request.probe == Probe::CreateVisitJunctionDirectory) return CallVisitDirectory(report, entryPoint);
    std::optional<GuardedBuffer> buffer = BufferFor(m_request.probe);
    Prepare(*buffer, m_request.probe);
    report.Line(LayoutLine(*buffer));
    report.Line("phase call");
    double microseconds = Invoke(m_request.probe, entryPoint, &*buffer);
    WriteAfterCall(report, *buffer, microseconds);
}

void ProbeChild::CallVisitDirectory(const ReportWriter& report, FARPROC entryPoint) const {
    report.Line("phase call");
    double microseconds = Invoke(m_request.probe, entryPoint, nullptr);
    report.Line("returned");
    report.Line(DurationLine(microseconds));
    DWORD attributes = GetFileAttributesW(kVisitFolder);
    bool present = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    report.Line(present ? "visit-folder present" : "visit-folder absent");
}

// One line per call: its duration and the change of each counter across it.
void ProbeChild::CallRepeatedly(const ReportWriter& report, HMODULE library) const {
    Probe probe = m_request.probe;
    FARPROC measured = GetProcAddress(library, InfoOf(probe).entryPoint.data());
    if (measured == nullptr) return report.Line("missing");
    std::optional<Probe> undo = m_request.undo ? Counterpart(probe) : std::nullopt;
    FARPROC undoing = undo ? GetProcAddress(library, InfoOf(*undo).entryPoint.data()) : nullptr;
    // Called only when undoing was found, which needs undo: a plain value no optimiser takes for unset.
    Probe undoProbe = undo.value_or(probe);
    std::optional<GuardedBuffer> buffer = BufferFor(probe);
    const GuardedBuffer* used = buffer ? &*buffer : nullptr;
    report.Line("phase call");
    for (unsigned call = 0; call < m_request.repeat; ++call) {
        // Decrypting needs an encrypted file; encrypting needs it plain again afterwards.
        if (probe == Probe::DecFile && undoing != nullptr) Invoke(undoProbe, undoing, used);
        if (used != nullptr) Prepare(*used, probe);
        CounterValues before = ReadCounters();
        double microseconds = Invoke(probe, measured, used);
        CounterValues after = ReadCounters();
        report.Line(RepeatLine(microseconds, before, after));
        if (probe == Probe::EncFile && undoing != nullptr) Invoke(undoProbe, undoing, used);
    }
    report.Line("returned");
}

double ProbeChild::Invoke(Probe probe, FARPROC entryPoint, const GuardedBuffer* buffer) const {
    auto* text = buffer != nullptr ? reinterpret_cast<wchar_t*>(buffer->Data()) : nullptr;
    const std::int32_t capacity = brimlok::kErrorTextCapacity;
    LARGE_INTEGER start{};
    LARGE_INTEGER end{};
    QueryPerformanceCounter(&start);
    switch (probe) {
        case Probe::EncFile:
        case Probe::DecFile:
            As<decltype(&Brimlok_EncFile)>(entryPoint)(m_request.filePath.c_str(), text, capacity);
            break;
        case Probe::CreateVisitJunctionDirectory:
            As<decltype(&Brimlok_CreateVisitJunctionDirectory)>(entryPoint)();
            break;
        case Probe::GetRootPathList:
            As<decltype(&Brimlok_GetRootPathList)>(entryPoint)(reinterpret_cast<char*>(buffer->Data()),
                                                               brimlok::kRootPathListCapacity);
            break;
        default:
            As<decltype(&Brimlok_CreateSafeBox)>(entryPoint)(text, capacity);
            break;
    }
    QueryPerformanceCounter(&end);
    return Microseconds(start, end);
}
