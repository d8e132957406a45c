// The child's side of a probe: loads the library, makes the console's
// start-up calls when asked, then the call (or calls) the parent named on
// guarded buffers, and writes what it saw to the report file.
#pragma once

#include "GuardedCall.h"
#include "Probe.h"
#include "ReportWriter.h"

#include <string>
#include <vector>

struct ProbeRequest {
    Probe probe = Probe::Exports;
    std::wstring reportPath;
    std::wstring libraryPath;
    std::wstring filePath;       // the file EncFile and DecFile work on
    unsigned repeat = 0;         // more than 0: the call repeated so often, with its costs measured
    bool undo = false;           // a repeated file call is undone by its counterpart each time
    std::vector<Probe> startUp;  // the console's start-up calls made first, as in the console's process
    std::wstring workFolder;     // where the input matrix makes its files
    std::size_t from = 0;        // the input matrix's first case
    std::wstring input;          // only this case of the input matrix
    std::vector<Probe> calls;    // the sequence's calls, in order
};

class ProbeChild {
public:
    explicit ProbeChild(ProbeRequest request);

    // The exit code of the child; what matters is in the report.
    int Run();

private:
    void RunProbe(const ReportWriter& report);
    void CheckExports(const ReportWriter& report, HMODULE library) const;
    void StartUp(const GuardedCall& call) const;
    void CallOnce(const ReportWriter& report, const GuardedCall& call) const;
    void CallRepeatedly(const ReportWriter& report, const GuardedCall& call) const;
    void RunSequence(const GuardedCall& call) const;

    ProbeRequest m_request;
};
