#include "CrashReporter.h"

#include "common/FaultSymbols.h"
#include "common/FaultText.h"
#include "common/Utf8.h"

#include <cstdio>

CrashReporter::CrashReporter(const ReportWriter& report) : m_report(report) {
    s_active = this;
    m_previous = SetUnhandledExceptionFilter(&CrashReporter::Filter);
}

CrashReporter::~CrashReporter() {
    SetUnhandledExceptionFilter(m_previous);
    s_active = nullptr;
}

LONG WINAPI CrashReporter::Filter(EXCEPTION_POINTERS* exception) {
    if (s_active == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    s_active->Record(*exception->ExceptionRecord, *exception->ContextRecord);
    // Ended here: the heap may be damaged, and a debugger under Wine costs seconds.
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

void CrashReporter::Record(const EXCEPTION_RECORD& record, const CONTEXT& context) {
    CaptureFault(record, context, m_fault);
    // An access violation says whether it read or wrote, and where.
    unsigned long long access = 0;
    unsigned long long address = 0;
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
        access = record.ExceptionInformation[0];
        address = record.ExceptionInformation[1];
    }
    char line[96];
    int length = std::snprintf(line, sizeof line, "crash %lx %llu %llx\n",
                               static_cast<unsigned long>(record.ExceptionCode), access, address);
    if (length > 0) m_report.Raw(line, static_cast<std::size_t>(length));
    // Written after the code, with the heap, so a heap too damaged for this still leaves the crash itself recorded.
    m_report.Line("crash-at " + ToUtf8(CodeLocation(record.ExceptionAddress)));
    Name();
}

void CrashReporter::Name() const {
    if (m_library == nullptr) return;
    FaultPlace place = NameFaultPlace(m_fault, ModuleRange::Of(m_library));
    if (!place.place.empty()) m_report.Line("crash-at " + ToUtf8(place.place));
    for (const std::wstring& frame : place.frames) m_report.Line("crash-frame " + ToUtf8(frame));
    if (m_fault.cxx.form != CxxForm::None) m_report.Line("crash-cxx " + ToUtf8(CxxTypeText(m_fault.cxx)));
}
