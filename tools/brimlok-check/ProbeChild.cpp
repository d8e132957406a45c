#include "ProbeChild.h"

#include "CrashReporter.h"
#include "EntryPoints.h"
#include "GuardedBuffer.h"
#include "Text.h"
#include "Win32Error.h"
#include "library/Brimlok.h"

#include <algorithm>
#include <cstdio>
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

// What the buffer and the bytes around it hold after a call that returned.
void WriteAfterCall(const ReportWriter& report, const GuardedBuffer& buffer) {
    report.Line("returned");
    auto damage = buffer.SentinelDamage();
    report.Line(damage ? "sentinel damaged " + std::to_string(*damage) : "sentinel intact");
    report.Line("buffer " + text::Hex(buffer.Contents()));
}

GuardedBuffer ErrorTextBuffer(bool leftover) {
    GuardedBuffer buffer(brimlok::kErrorTextCapacity * sizeof(wchar_t));
    std::fill_n(buffer.Data(), buffer.Bytes(), std::uint8_t{0});
    if (leftover) {
        auto* text = reinterpret_cast<wchar_t*>(buffer.Data());
        std::copy(kLeftoverText.begin(), kLeftoverText.end(), text);
    }
    return buffer;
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
            report.Line("error " + text::ToUtf8(error.Message()));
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
    for (const EntryPointInfo& entryPoint : kEntryPoints) {
        bool found = GetProcAddress(library, entryPoint.name.data()) != nullptr;
        report.Line("export " + std::string(entryPoint.name) + (found ? " 1" : " 0"));
    }
}

void ProbeChild::CallEntryPoint(const ReportWriter& report, FARPROC entryPoint) const {
    switch (m_request.probe) {
        case Probe::EncFile:
        case Probe::DecFile:
            CallWithPath(report, entryPoint);
            break;
        case Probe::CreateVisitJunctionDirectory:
            CallVisitDirectory(report, entryPoint);
            break;
        case Probe::GetRootPathList:
            CallRootPathList(report, entryPoint);
            break;
        default:
            CallWithErrorText(report, entryPoint);
            break;
    }
}

void ProbeChild::CallWithErrorText(const ReportWriter& report, FARPROC entryPoint) const {
    GuardedBuffer buffer = ErrorTextBuffer(m_request.probe == Probe::CreateJunctionLeftover);
    report.Line(LayoutLine(buffer));
    report.Line("phase call");
    As<decltype(&Brimlok_CreateSafeBox)>(entryPoint)(reinterpret_cast<wchar_t*>(buffer.Data()),
                                                     brimlok::kErrorTextCapacity);
    WriteAfterCall(report, buffer);
}

void ProbeChild::CallWithPath(const ReportWriter& report, FARPROC entryPoint) const {
    GuardedBuffer buffer = ErrorTextBuffer(false);
    report.Line(LayoutLine(buffer));
    report.Line("phase call");
    As<decltype(&Brimlok_EncFile)>(entryPoint)(m_request.filePath.c_str(), reinterpret_cast<wchar_t*>(buffer.Data()),
                                               brimlok::kErrorTextCapacity);
    WriteAfterCall(report, buffer);
}

void ProbeChild::CallVisitDirectory(const ReportWriter& report, FARPROC entryPoint) const {
    report.Line("phase call");
    As<decltype(&Brimlok_CreateVisitJunctionDirectory)>(entryPoint)();
    report.Line("returned");
    DWORD attributes = GetFileAttributesW(kVisitFolder);
    bool present = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    report.Line(present ? "visit-folder present" : "visit-folder absent");
}

void ProbeChild::CallRootPathList(const ReportWriter& report, FARPROC entryPoint) const {
    GuardedBuffer buffer(brimlok::kRootPathListCapacity);
    std::fill_n(buffer.Data(), buffer.Bytes(), std::uint8_t{0});
    report.Line(LayoutLine(buffer));
    report.Line("phase call");
    As<decltype(&Brimlok_GetRootPathList)>(entryPoint)(reinterpret_cast<char*>(buffer.Data()),
                                                       brimlok::kRootPathListCapacity);
    WriteAfterCall(report, buffer);
}
