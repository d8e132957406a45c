// Every call a child announced, judged one by one, and each finding put under
// the entry point that made that call: the encrypt made to undo a repeated
// decrypt answers for its own crash, a start-up call for its own.
#pragma once

#include "ProbeRunner.h"
#include "RunReport.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>

class CallAttribution {
public:
    // The words before a call's findings: "on call 3 of 8: ", "input size-17 (...): ".
    using Context = std::function<std::wstring(const CallRecord&)>;
    // The command line that reproduces a call's finding.
    using Command = std::function<std::wstring(const CallRecord&, std::string_view entryPoint)>;

    CallAttribution(RunReport& report, std::set<std::string, std::less<>>& hung);

    EntryPointResult* RowOf(std::string_view entryPoint) const;
    // `checkId` and `title` name the check of each entry point the findings go to.
    void Attribute(const ProbeOutcome& outcome, const std::string& checkId, const std::wstring& title,
                   const Context& context, const Command& command) const;
    // What a call that returned left behind in its caller, and the visitor folder it was to make.
    void SideEffects(EntryPointResult& row, const CallRecord& call, const std::wstring& command) const;

private:
    bool FirstTime(const EntryPointResult& row, const Check& check, const std::wstring& breach) const;
    void Returned(EntryPointResult& row, Check& check, Probe probe, const CallRecord& call, const std::wstring& words,
                  const std::wstring& command) const;

    RunReport& m_report;
    std::set<std::string, std::less<>>& m_hung;
    // What each check of each entry point said already: a breach met again on a later call is not said again.
    mutable std::set<std::wstring> m_said;
};
