// The child's side of a probe: loads the library, makes the one call the
// parent named on guarded buffers, and writes what it saw to the report file.
#pragma once

#include "Probe.h"
#include "ReportWriter.h"
#include "common/UniqueHandle.h"

#include <string>

struct ProbeRequest {
    Probe probe = Probe::Exports;
    std::wstring reportPath;
    std::wstring libraryPath;
    std::wstring filePath;  // the file EncFile and DecFile work on
};

class ProbeChild {
public:
    explicit ProbeChild(ProbeRequest request);

    // The exit code of the child; what matters is in the report.
    int Run();

private:
    void RunProbe(const ReportWriter& report);
    void CheckExports(const ReportWriter& report, HMODULE library) const;
    void CallEntryPoint(const ReportWriter& report, FARPROC entryPoint) const;
    void CallWithErrorText(const ReportWriter& report, FARPROC entryPoint) const;
    void CallWithPath(const ReportWriter& report, FARPROC entryPoint) const;
    void CallVisitDirectory(const ReportWriter& report, FARPROC entryPoint) const;
    void CallRootPathList(const ReportWriter& report, FARPROC entryPoint) const;

    ProbeRequest m_request;
};
