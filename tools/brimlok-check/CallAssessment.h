// How one call in a child ended, in words: returned, crashed (and where it
// touched memory), hung or ended the process; and which of those break the
// contract.
#pragma once

#include "CallOutcome.h"
#include "ProbeRunner.h"

#include <string>
#include <vector>

class CallAssessment {
public:
    // `capacity` names the buffer's size in the buffer's own units, for the notes.
    CallAssessment(const ProbeOutcome& outcome, std::wstring capacity);
    // One of the calls the child announced: what the child did after it returned is not its doing.
    CallAssessment(const ProbeOutcome& outcome, std::size_t call, std::wstring capacity);

    // The buffer's capacity in words, for the probe's kind of buffer.
    static std::wstring CapacityOf(Probe probe);
    // The outcome of one announced call alone.
    static ProbeOutcome OneCall(const ProbeOutcome& outcome, std::size_t call);

    // The call came back, so what it left in the buffer can be judged.
    bool Returned() const { return m_returned; }
    const CallOutcome& Outcome() const { return m_outcome; }
    const std::vector<std::wstring>& Breaches() const { return m_breaches; }

private:
    void Assess(const ProbeOutcome& outcome);
    void AssessEnded(const ProbeOutcome& outcome);
    void AddErrorOutput(const std::string& errorOutput);
    void AssessCrash(const CrashRecord& crash, const ProbeReport& report);
    std::wstring Touched(const CrashRecord& crash, const ProbeReport& report) const;

    std::wstring m_capacity;
    bool m_returned = false;
    CallOutcome m_outcome{CallEnd::Returned};
    std::vector<std::wstring> m_breaches;
};
