// One call into the library as the child makes it: announced in the report,
// on a guarded buffer, with what the caller's state and the buffer hold
// afterwards written down, so a crash in the middle of many calls still says
// which call it was.
#pragma once

#include "Probe.h"
#include "ReportWriter.h"
#include "common/GuardPagedBuffer.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

struct CallLabel {
    unsigned number = 1;       // among this entry point's calls in the child; 0: a start-up call
    std::wstring_view input;   // the input matrix's case, if any
    bool countThreads = true;  // costly: left out of calls made by the hundred
    bool measure = false;      // a repeated call: its costs on a "repeat" line
};

class GuardedCall {
public:
    GuardedCall(const ReportWriter& report, HMODULE library);

    FARPROC Find(Probe probe) const;
    // The buffer a probe's call is handed; nothing for the visitor directory.
    static std::optional<GuardPagedBuffer> BufferFor(Probe probe);
    // Makes the call (the buffer cleared first, as the console clears it); the
    // failure text it left, empty for success.
    std::wstring Make(Probe probe, FARPROC entryPoint, const std::wstring& path, const GuardPagedBuffer* buffer,
                      const CallLabel& label) const;

private:
    double Invoke(Probe probe, FARPROC entryPoint, const std::wstring& path, const GuardPagedBuffer* buffer) const;
    void Describe(Probe probe, const GuardPagedBuffer* buffer, double microseconds) const;

    const ReportWriter& m_report;
    HMODULE m_library;
};
