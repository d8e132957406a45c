// Records an exception nobody handled in the report and ends the child with
// its code, before the system would start a debugger: the code and the
// address touched first, then where it happened in the library's own terms
// (function, file:line where it has line tables, its frames below) and a C++
// exception's type.
#pragma once

#include "ReportWriter.h"
#include "common/FaultRecord.h"

#include <windows.h>

class CrashReporter {
public:
    explicit CrashReporter(const ReportWriter& report);
    ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // The library whose frames a crash names, once it is loaded.
    void Watch(HMODULE library) { m_library = library; }

private:
    static LONG WINAPI Filter(EXCEPTION_POINTERS* exception);
    void Record(const EXCEPTION_RECORD& record, const CONTEXT& context);
    void Name() const;

    // The filter takes no context argument, so the one reporter of the process is found here.
    static inline CrashReporter* s_active = nullptr;

    const ReportWriter& m_report;
    LPTOP_LEVEL_EXCEPTION_FILTER m_previous;
    HMODULE m_library = nullptr;
    FaultRecord m_fault;  // here, not on the faulting stack, which may have no room left
};
