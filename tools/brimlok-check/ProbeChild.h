// The child's side of a probe: loads the library, makes the one call the
// parent named on guarded buffers (or the same call repeatedly, counting what
// each one costs), and writes what it saw to the report file.
#pragma once

#include "GuardedBuffer.h"
#include "Probe.h"
#include "ReportWriter.h"
#include "common/UniqueHandle.h"

#include <string>

struct ProbeRequest {
    Probe probe = Probe::Exports;
    std::wstring reportPath;
    std::wstring libraryPath;
    std::wstring filePath;  // the file EncFile and DecFile work on
    unsigned repeat = 0;    // more than 0: the call repeated so often, with its costs measured
    bool undo = false;      // a repeated file call is undone by its counterpart each time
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
    void CallVisitDirectory(const ReportWriter& report, FARPROC entryPoint) const;
    void CallRepeatedly(const ReportWriter& report, HMODULE library) const;
    // The one call, on the buffer of its kind; how long it took, in microseconds.
    double Invoke(Probe probe, FARPROC entryPoint, const GuardedBuffer* buffer) const;

    ProbeRequest m_request;
};
