// Records an exception nobody handled in the report and ends the child with
// its code, before the system would start a debugger.
#pragma once

#include "ReportWriter.h"

#include <windows.h>

class CrashReporter {
public:
    explicit CrashReporter(const ReportWriter& report);
    ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

private:
    static LONG WINAPI Filter(EXCEPTION_POINTERS* exception);
    void Record(const EXCEPTION_RECORD& record) const;

    // The filter takes no context argument, so the one reporter of the process is found here.
    static inline const CrashReporter* s_active = nullptr;

    const ReportWriter& m_report;
    LPTOP_LEVEL_EXCEPTION_FILTER m_previous;
};
