/*
 * Spreads each call a probe child announced over the report row of that call's entry point, under
 * the given check. Each call is assessed alone with CallAssessment. A call that came back then has
 * its buffer and side effects judged. Breach texts are added at most once per row and check.
 */
#include "CallAttribution.h"

#include "CallAssessment.h"
#include "ErrorTextAssessment.h"
#include "RootPathListAssessment.h"
#include "Text.h"
#include "common/Utf8.h"
#include "library/Brimlok.h"

#include <windows.h>

// Both are held by reference and written through, so they must outlive this object.
CallAttribution::CallAttribution(RunReport& report, std::set<std::string, std::less<>>& hung)
    : m_report(report), m_hung(hung) {}

EntryPointResult* CallAttribution::RowOf(std::string_view entryPoint) const {
    for (EntryPointResult& row : m_report.entryPoints) {
        if (row.name == entryPoint) return &row;
    }
    return nullptr;
}

void CallAttribution::Attribute(const ProbeOutcome& outcome, const std::string& checkId, const std::wstring& title,
                                const Context& context, const Command& command) const {
    const std::vector<CallRecord>& calls = outcome.report.calls;
    for (std::size_t index = 0; index < calls.size(); ++index) {
        std::optional<Probe> probe = ProbeNamed(FromUtf8(calls[index].probe).value_or(L""));
        EntryPointResult* row = probe ? RowOf(InfoOf(*probe).entryPoint) : nullptr;
        // A probe name that is unknown, or whose entry point has no row, is skipped without a
        // note.
        if (row == nullptr) continue;
        std::wstring words = context(calls[index]);
        std::wstring reproduce = command(calls[index], row->name);
        Check& check = row->CheckOf(checkId, title);
        // Assessing by index means only the call at which the child stopped is charged with the
        // child's end.
        CallAssessment call(outcome, index, CallAssessment::CapacityOf(*probe));
        for (const std::wstring& breach : call.Breaches()) {
            if (FirstTime(*row, check, breach)) check.Add(words + breach, reproduce);
        }
        if (call.Outcome().end == CallEnd::Hung) m_hung.insert(std::string(row->name));
        if (!call.Returned()) {
            // The row's outcome is set once, by the first call that did not come back, across
            // every Attribute run on this object.
            if (row->outcome.end == CallEnd::Returned) row->outcome = call.Outcome();
            continue;
        }
        Returned(*row, check, *probe, calls[index], words, reproduce);
    }
}

bool CallAttribution::FirstTime(const EntryPointResult& row, const Check& check, const std::wstring& breach) const {
    // The key joins row name, check id and breach text with tabs but leaves out the context words,
    // so a breach seen in two contexts is added once.
    return m_said.insert(FromUtf8(row.name).value_or(L"") + L"\t" + FromUtf8(check.id).value_or(L"") + L"\t" + breach)
        .second;
}

void CallAttribution::Returned(EntryPointResult& row, Check& check, Probe probe, const CallRecord& call,
                               const std::wstring& words, const std::wstring& command) const {
    if (probe == Probe::GetRootPathList) {
        // Root path lists are decoded in the system's ANSI code page.
        for (const std::wstring& breach : RootPathListAssessment(call.buffer, GetACP()).Breaches()) {
            if (FirstTime(row, check, breach)) check.Add(words + breach, command);
        }
    } else if (probe != Probe::CreateVisitJunctionDirectory) {
        // For the leftover probe, the length of kLeftoverText is passed to the error-text
        // assessment; every other probe passes 0.
        std::size_t leftover = probe == Probe::CreateJunctionLeftover ? kLeftoverText.size() : 0;
        for (const std::wstring& breach : ErrorTextAssessment(call.buffer, leftover).Breaches()) {
            if (FirstTime(row, check, breach)) check.Add(words + breach, command);
        }
    }
    SideEffects(row, call, command);
}

void CallAttribution::SideEffects(EntryPointResult& row, const CallRecord& call, const std::wstring& command) const {
    if (!call.leftChanged.empty()) {
        Check& state = row.CheckOf("caller-state",
                                   L"leaves its caller's current directory, thread token, COM state, "
                                   L"floating-point control and threads as it found them");
        // Unlike buffer breaches, these are not filtered through FirstTime, so a change seen on
        // several calls is added each time.
        for (const std::wstring& change : call.leftChanged) state.Add(L"left its caller changed: " + change, command);
    }
    if (call.visitFolderPresent == false) {
        row.CheckOf("visit-folder", text::VisitFolderCheckTitle())
            .Add(std::wstring(brimlok::kVisitDirectory) +
                     L" does not exist after the call (the console asks the shell to open it at once)",
                 command);
    }
}
