#include "CallAssessment.h"

#include "Win32Error.h"
#include "common/FaultText.h"

namespace {

std::uint64_t PageSize() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize;
}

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

}  // namespace

CallAssessment::CallAssessment(const ProbeOutcome& outcome, std::wstring capacity)
    : m_capacity(std::move(capacity)), m_returned(outcome.report.returned) {
    const ProbeReport& report = outcome.report;
    if (!report.childError.empty()) {
        m_outcome = {CallEnd::NotCalled};
        m_breaches.push_back(L"the checker could not make the call: " + report.childError);
    } else if (report.loadError) {
        m_outcome = {CallEnd::NotLoaded};
        m_breaches.push_back(L"the library did not load: error " + std::to_wstring(*report.loadError) + L" (" +
                             Win32Error::SystemMessage(*report.loadError) + L")");
    } else if (outcome.hungAfterMs) {
        m_outcome = {CallEnd::Hung};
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
}

// The child stopped without a crash record: it died some other way, or the library ended it.
void CallAssessment::AssessEnded(const ProbeOutcome& outcome) {
    DWORD code = outcome.exitCode.value_or(0);
    if (IsExceptionCode(code)) {
        m_outcome = {CallEnd::Crashed, code};
        m_breaches.push_back(L"crashed with exception " + HexCode(code) + During(outcome.report.phase));
    } else {
        m_outcome = {CallEnd::Ended, code};
        m_breaches.push_back(L"ended the process (exit code " + std::to_wstring(code) + L")" +
                             During(outcome.report.phase));
    }
}

void CallAssessment::AssessCrash(const CrashRecord& crash, const ProbeReport& report) {
    m_outcome = {CallEnd::Crashed, crash.code};
    std::wstring touched = crash.code == EXCEPTION_ACCESS_VIOLATION ? Touched(crash, report) : L"";
    if (!touched.empty()) {
        m_breaches.push_back(touched);
        return;
    }
    std::wstring detail;
    if (crash.code == EXCEPTION_ACCESS_VIOLATION) {
        detail = L" (access violation " + AccessVerb(crash.access) + L" address " + HexAddress(crash.address, 1) + L")";
    }
    m_breaches.push_back(L"crashed with exception " + HexCode(crash.code) + detail + During(crash.phase));
}

// Names a fault on the guard page or the sentinels as what it is.
std::wstring CallAssessment::Touched(const CrashRecord& crash, const ProbeReport& report) const {
    if (!report.layout || crash.phase != ProbePhase::Call) return {};
    std::uint64_t start = report.layout->start;
    std::uint64_t end = start + report.layout->bytes;
    std::uint64_t page = PageSize();
    std::wstring verb = crash.access == 0 ? L"read" : L"wrote";
    if (crash.address >= end && crash.address < end + page) {
        return verb + L" past the capacity of " + m_capacity + L" (" + AccessVerb(crash.access) +
               L" the guard page right after the buffer)";
    }
    if (crash.address < start && crash.address + page >= start) {
        return verb + L" before the start of the buffer (" + std::to_wstring(start - crash.address) +
               L" bytes before it)";
    }
    return {};
}
