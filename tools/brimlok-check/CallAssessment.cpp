/*
 * Turns a probe child's report into one outcome and a list of contract breaches for a call. Assess
 * takes the first case that applies: the checker could not call, the library did not load, a hang,
 * a recorded crash, or an unexpected end. It then adds sentinel damage and the child's standard
 * error. For several announced calls, OneCall first narrows the report to one call, so an end that
 * came after that call returned is not charged to it.
 */
#include "CallAssessment.h"

#include "Text.h"
#include "common/FaultText.h"
#include "common/GuardPagedBuffer.h"
#include "common/SystemError.h"
#include "common/Utf8.h"
#include "library/Brimlok.h"

namespace {

// 0 reads as reading and 8 as executing; every other value, 1 included, reads as writing.
std::wstring AccessVerb(std::uint64_t access) {
    if (access == 0) return L"reading";
    if (access == 8) return L"executing";
    return L"writing";
}

std::wstring During(ProbePhase phase) {
    switch (phase) {
        case ProbePhase::Load:
            return L" while the library was being loaded";
        case ProbePhase::Unload:
            return L" while the library was being unloaded";
        default:
            return L"";
    }
}

// Exit codes from 0xC0000000 up are exception codes: the process died of one.
bool IsExceptionCode(DWORD code) { return code >= 0xC0000000u; }

// The C runtime's abort() ends the process with exit code 3.
constexpr DWORD kAbortExitCode = 3;

// Where it happened, the library's frames below, and a C++ exception's type.
std::wstring At(const CrashRecord& crash) {
    // For location f+0x10 and frames a and b this gives " at f+0x10, called from a < b"; an empty
    // location drops the " at" part.
    std::wstring at = crash.location.empty() ? L"" : L" at " + crash.location;
    if (!crash.frames.empty()) {
        at += L", called from";
        for (std::size_t index = 0; index < crash.frames.size(); ++index)
            at += (index ? L" < " : L" ") + crash.frames[index];
    }
    if (!crash.cxxType.empty()) at += L" (C++ exception " + crash.cxxType + L")";
    return at;
}

}  // namespace

CallAssessment::CallAssessment(const ProbeOutcome& outcome, std::wstring capacity)
    : m_capacity(std::move(capacity)), m_returned(outcome.report.returned) {
    Assess(outcome);
}

CallAssessment::CallAssessment(const ProbeOutcome& outcome, std::size_t call, std::wstring capacity)
    : m_capacity(std::move(capacity)) {
    ProbeOutcome one = OneCall(outcome, call);
    m_returned = one.report.returned;
    Assess(one);
}

std::wstring CallAssessment::CapacityOf(Probe probe) {
    // The junction-directory probe gets an empty capacity; the root path list is counted in bytes,
    // and all other probes in characters.
    if (probe == Probe::CreateVisitJunctionDirectory) return {};
    if (probe == Probe::GetRootPathList) return std::to_wstring(brimlok::kRootPathListCapacity) + L" bytes";
    return std::to_wstring(brimlok::kErrorTextCapacity) + L" characters";
}

ProbeOutcome CallAssessment::OneCall(const ProbeOutcome& outcome, std::size_t call) {
    ProbeOutcome one;
    one.hungAfterMs = outcome.hungAfterMs;
    one.exitCode = outcome.exitCode;
    one.errorOutput = outcome.errorOutput;
    ProbeReport& report = one.report;
    const CallRecord& record = outcome.report.calls[call];
    report.phase = outcome.report.phase;
    report.crash = outcome.report.crash;
    report.TellOf(record);
    // A later announced call shows this one came back: with three calls, call 1 counts as returned
    // whatever its record says. Clearing crash, hang and exit code and setting Unload leaves
    // Assess nothing to charge.
    if (record.returned || call + 1 < outcome.report.calls.size()) {
        // It came back; whatever ended the child came later.
        report.returned = true;
        report.phase = ProbePhase::Unload;
        report.crash.reset();
        one.hungAfterMs.reset();
        one.exitCode = 0;
    }
    return one;
}

void CallAssessment::Assess(const ProbeOutcome& outcome) {
    const ProbeReport& report = outcome.report;
    // The branches are ordered, and only the first match sets m_outcome; when none matches it
    // stays Returned.
    if (!report.childError.empty()) {
        m_outcome = {CallEnd::NotCalled};
        m_breaches.push_back(L"the checker could not make the call: " + report.childError);
    } else if (report.loadError) {
        m_outcome = {CallEnd::NotLoaded};
        m_breaches.push_back(L"the library did not load: error " + std::to_wstring(*report.loadError) + L" (" +
                             SystemError::TextFor(*report.loadError) + L")");
    } else if (outcome.hungAfterMs) {
        m_outcome = {CallEnd::Hung};
        // Milliseconds are cut to whole seconds, so 2500 ms reads as 2 s.
        m_breaches.push_back(L"hung: no return within " + std::to_wstring(*outcome.hungAfterMs / 1000) + L" s" +
                             During(report.phase));
    } else if (report.crash) {
        AssessCrash(*report.crash, report);
    } else if (report.phase != ProbePhase::Unload || outcome.exitCode.value_or(0) != 0) {
        AssessEnded(outcome);
    }
    if (report.sentinelDamage) {
        m_breaches.push_back(L"wrote before the start of the buffer (a sentinel byte " +
                             std::to_wstring(*report.sentinelDamage) + L" bytes before it changed)");
    }
    // Only a call that did not come back gets the standard error, appended to its last breach.
    if (!m_breaches.empty() && !report.returned) AddErrorOutput(outcome.errorOutput);
}

// What the library printed before it died (an assertion's text) belongs with the crash.
void CallAssessment::AddErrorOutput(const std::string& errorOutput) {
    std::wstring text = FromUtf8(errorOutput).value_or(std::wstring(errorOutput.begin(), errorOutput.end()));
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    if (text.empty()) return;
    constexpr std::size_t kShown = 400;
    // Keeps the tail: 1000 characters become an ellipsis plus the final 400, and Printable is
    // given 401 so the ellipsis fits.
    if (text.size() > kShown) text = L"…" + text.substr(text.size() - kShown);
    m_breaches.back() += L"; its standard error: \"" + text::Printable(text, kShown + 1) + L"\"";
}

// The child stopped without a crash record: it died some other way, or the library ended it.
void CallAssessment::AssessEnded(const ProbeOutcome& outcome) {
    DWORD code = outcome.exitCode.value_or(0);
    // Codes from 0xC0000000 up count as Crashed with that code; 3 and every other code count as
    // Ended, with 3 worded as abort().
    if (IsExceptionCode(code)) {
        m_outcome = {CallEnd::Crashed, code};
        m_breaches.push_back(L"crashed with exception " + HexCode(code) + During(outcome.report.phase));
    } else if (code == kAbortExitCode) {
        m_outcome = {CallEnd::Ended, code};
        m_breaches.push_back(L"called abort(): the process ended with exit code 3" + During(outcome.report.phase));
    } else {
        m_outcome = {CallEnd::Ended, code};
        m_breaches.push_back(L"ended the process (exit code " + std::to_wstring(code) + L")" +
                             During(outcome.report.phase));
    }
}

void CallAssessment::AssessCrash(const CrashRecord& crash, const ProbeReport& report) {
    m_outcome = {CallEnd::Crashed, crash.code};
    // For an access violation, Touched may name the guard region or the sentinels. Its note then
    // omits During, which would be empty anyway in the Call phase.
    std::wstring touched = crash.code == EXCEPTION_ACCESS_VIOLATION ? Touched(crash, report) : L"";
    if (!touched.empty()) {
        m_breaches.push_back(touched + At(crash));
        return;
    }
    std::wstring detail;
    if (crash.code == EXCEPTION_ACCESS_VIOLATION) {
        detail = L" (access violation " + AccessVerb(crash.access) + L" address " + HexAddress(crash.address, 1) + L")";
    }
    m_breaches.push_back(L"crashed with exception " + HexCode(crash.code) + detail + At(crash) + During(crash.phase));
}

// Names a fault in the region after the buffer, or on the sentinels, as what it is.
std::wstring CallAssessment::Touched(const CrashRecord& crash, const ProbeReport& report) const {
    // Without a buffer layout, or outside the Call phase, the fault is not tied to the buffer.
    if (!report.layout || crash.phase != ProbePhase::Call) return {};
    std::uint64_t start = report.layout->start;
    std::uint64_t end = start + report.layout->bytes;
    std::wstring verb = crash.access == 0 ? L"read" : L"wrote";
    // With start 0x1000 and 100 bytes the end is 0x1064. A fault at 0x1064 is "its first byte",
    // and one at 0x1066 is "2 bytes past the end".
    if (crash.address >= end && crash.address < end + GuardPagedBuffer::kGuardBytes) {
        std::uint64_t past = crash.address - end;
        std::wstring where = past == 0 ? L"its first byte" : std::to_wstring(past) + L" bytes past the end";
        return verb + L" past the capacity of " + m_capacity + L" (" + AccessVerb(crash.access) + L" " + where +
               L", in the inaccessible region right after the buffer)";
    }
    // How far before the start still counts depends on the buffer size; farther away, the generic
    // wording is used.
    if (crash.address < start && start - crash.address <= GuardPagedBuffer::BytesBeforeStart(report.layout->bytes)) {
        return verb + L" before the start of the buffer (" + std::to_wstring(start - crash.address) +
               L" bytes before it)";
    }
    return {};
}
