/*
 * Renders a RunReport as the checker's wide-character output. Render picks one of three shapes
 * from the verdict: a single line for a file that is not a library, a load-failure text with the
 * leftovers, or the full report built by joining the sections in a fixed order. Each section
 * method reads m_report on its own, and most return an empty string when they have nothing to
 * show. Sections, LeftBehind and Summary always produce text. The table helpers size each column
 * to its widest cell, and Rows moves texts too wide for the last column onto a line of their own.
 */
#include "ReportTable.h"

#include "InputMatrix.h"
#include "Text.h"
#include "common/Utf8.h"
#include "library/EntryPoints.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>

namespace {

// Must match the six headings and the six cells built in Rows.
constexpr std::size_t kColumns = 6;
// The table's rows fit this many columns; the fixed columns take 89 of them.
constexpr std::size_t kTableWidth = 120;
// With a width of 120, this leaves 31 columns for the Text cell.
constexpr std::size_t kTextColumn = kTableWidth - 89;
using Cells = std::array<std::wstring, kColumns>;

// "1 entry point", "3 entry points".
std::wstring Count(std::size_t count, const std::wstring& one, const std::wstring& many) {
    // For example, Count(0, ...) gives "0 entry points", because only exactly 1 takes the
    // singular.
    return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

std::wstring Milliseconds(const std::optional<double>& milliseconds) {
    if (!milliseconds) return L"-";
    wchar_t text[32];
    std::swprintf(text, 32,
                  *milliseconds < 1    ? L"%.3f ms"
                  : *milliseconds < 10 ? L"%.1f ms"
                                       : L"%.0f ms",
                  *milliseconds);
    return text;
}

// The first matching test wins, so an entry point that both breaks the contract and leaks shows
// BROKEN. "skipped" appears only when nothing failed, and a refusal still counts as ok.
std::wstring RowVerdict(const EntryPointResult& result) {
    if (result.Broken()) return L"BROKEN";
    if (result.Leaks()) return L"LEAKS";
    if (result.Misbehaves()) return L"MISBEHAVES";
    if (result.skipped) return L"skipped";
    return result.refused ? L"ok (refusal)" : L"ok";
}

// The last column is not padded: a long text only makes its own line longer.
template <std::size_t N>
std::wstring Line(const std::array<std::wstring, N>& cells, const std::array<std::size_t, N>& widths) {
    std::wstring line;
    // Each cell before the last is padded to its column width plus two spaces; for example, "yes"
    // in a column 5 wide gets 4 spaces. This needs every width to be at least the cell's size(),
    // which Table ensures.
    for (std::size_t column = 0; column + 1 < cells.size(); ++column) {
        line += cells[column];
        line.append(widths[column] - cells[column].size() + 2, L' ');
    }
    return line + cells.back() + L"\n";
}

// Column widths come from the headings and every row. The rule line uses dashes of the same
// widths. The output is the heading, the rule, then one line per row, each ending in a newline,
// and Rows depends on that layout.
template <std::size_t N>
std::wstring Table(const std::array<std::wstring, N>& headings, const std::vector<std::array<std::wstring, N>>& rows) {
    std::array<std::size_t, N> widths{};
    for (std::size_t column = 0; column < N; ++column) widths[column] = headings[column].size();
    for (const auto& row : rows) {
        for (std::size_t column = 0; column < N; ++column)
            widths[column] = std::max(widths[column], row[column].size());
    }
    std::array<std::wstring, N> rules;
    for (std::size_t column = 0; column < N; ++column) rules[column].assign(widths[column], L'-');
    std::wstring table = Line(headings, widths) + Line(rules, widths);
    for (const auto& row : rows) table += Line(row, widths);
    return table;
}

// Each result is seven characters long, so the titles after it line up in Behaviour.
std::wstring Status(const Check& check) {
    if (check.Failed()) return L"FAILED ";
    return check.Skipped() ? L"skipped" : L"ok     ";
}

}  // namespace

// Keeps only a reference, so the RunReport must outlive this object.
ReportTable::ReportTable(const RunReport& report) : m_report(report) {}

std::wstring ReportTable::Render() const {
    if (m_report.verdict == Verdict::NotALibrary) {
        return L"brimlok-check: " + m_report.libraryPath + L": " + m_report.problem + L".\n";
    }
    std::wstring header = L"brimlok-check: " + m_report.libraryPath + L"\n\n";
    // Even when loading fails, LeftBehind is printed, so the fate of the temporary folder is still
    // reported.
    if (m_report.verdict == Verdict::NotLoaded) {
        return header + L"The library does not load: " + m_report.problem + L"\n" + LeftBehind() +
               L"\nResult: the library does not load.\n";
    }
    return header + Rows() + Sections() + Problems() + Warnings() + Behaviour() + Repeated() + Notes() + LeftBehind() +
           Summary();
}

std::wstring ReportTable::Rows() const {
    std::vector<Cells> rows;
    std::vector<std::wstring> details;  // for each row, the text too wide for its cell
    for (const EntryPointResult& result : m_report.entryPoints) {
        // The request's full setting picks the long text. Fitting is measured with text::Width,
        // not the string's size.
        std::wstring text = m_report.request.full ? result.fullText : result.text;
        bool fits = text::Width(text) <= kTextColumn;
        rows.push_back({FromUtf8(result.name).value_or(L""), result.found ? L"yes" : L"NO", OutcomeText(result.outcome),
                        RowVerdict(result), Milliseconds(result.medianMs), fits ? text : L"(below)"});
        // Exactly one detail entry per row, empty for rows whose text fit, so indices stay paired
        // with rows.
        details.push_back(fits ? L"" : L"    " + text + L"\n");
    }
    std::wstring table = Table<kColumns>({L"Entry point", L"Found", L"Outcome", L"Verdict", L"Time", L"Text"}, rows);
    // The heading and the rule come first; each row's detail line follows it.
    std::wstring withDetails;
    std::size_t row = 0;
    // Rows 0 and 1 are the heading and the rule; table row r from 2 on is entry r-2, so the third
    // line gets details[0]. find(...)+1 relies on every line of the table ending in a newline.
    for (std::size_t start = 0; start < table.size(); ++row) {
        std::size_t end = table.find(L'\n', start) + 1;
        withDetails += table.substr(start, end - start);
        if (row >= 2 && row - 2 < details.size()) withDetails += details[row - 2];
        start = end;
    }
    return withDetails;
}

// Which sections ran, so a clean table says what it rests on.
std::wstring ReportTable::Sections() const {
    const CheckRequest& request = m_report.request;
    std::vector<std::wstring> sections;
    if (request.Runs(L"contract")) sections.push_back(L"each entry point alone");
    if (request.Runs(L"sequence")) sections.push_back(L"the console's sequence");
    // A contract-only request leaves out the input matrix and behaviour even when they were
    // selected, and repeated calls are listed only with a repeat count above zero.
    if (!request.contractOnly && request.Runs(L"inputs")) {
        sections.push_back(request.input.empty()
                               ? L"the input matrix (" + std::to_wstring(InputMatrix::Cases().size()) + L" inputs)"
                               : L"the input " + request.input);
    }
    if (!request.contractOnly && request.Runs(L"behaviour")) sections.push_back(L"behaviour");
    if (request.repeat > 0 && request.Runs(L"repeat")) sections.push_back(L"repeated calls");
    std::wstring line;
    for (const std::wstring& section : sections) line += (line.empty() ? L"" : L", ") + section;
    return L"\nSections: " + line + L".\n";
}

std::wstring ReportTable::Problems() const {
    std::wstring problems;
    for (const EntryPointResult& result : m_report.entryPoints) {
        std::wstring name = FromUtf8(result.name).value_or(L"");
        for (const Check& check : result.checks) {
            // Reproduce lines pair with findings by index; a finding without a matching reproduce
            // line is printed alone.
            for (std::size_t index = 0; index < check.findings.size(); ++index) {
                std::wstring kind = check.section == Section::Leak ? L"leak: " : L"";
                problems += L"  " + name + L": " + kind + check.findings[index] + L"\n";
                if (index < check.reproduce.size()) problems += L"      reproduce: " + check.reproduce[index] + L"\n";
            }
        }
    }
    return problems.empty() ? L"" : L"\nProblems:\n" + problems;
}

std::wstring ReportTable::Warnings() const {
    std::wstring warnings;
    for (const EntryPointResult& result : m_report.entryPoints) {
        for (const Check& check : result.checks) {
            for (const std::wstring& warning : check.warnings) {
                warnings += L"  " + FromUtf8(result.name).value_or(L"") + L": " + warning + L"\n";
            }
        }
    }
    return warnings.empty() ? L"" : L"\nWarnings (worth a look; no check fails for them):\n" + warnings;
}

std::wstring ReportTable::Behaviour() const {
    // With a contract-only request this note replaces the section even if behaviour checks exist.
    if (m_report.request.contractOnly) return L"\nBehaviour: not checked (--contract-only).\n";
    if (m_report.behaviour.empty()) return {};
    std::wstring section = L"\nBehaviour (Brimlok_EncFile and Brimlok_DecFile on files of the checker's own):\n";
    for (const Check& check : m_report.behaviour) {
        section += L"  " + Status(check) + L"  " + check.title;
        section += check.Skipped() ? L" (" + check.skipped + L")\n" : L"\n";
        for (std::size_t index = 0; index < check.findings.size(); ++index) {
            section += L"             " + check.findings[index] + L"\n";
            if (index < check.reproduce.size())
                section += L"               reproduce: " + check.reproduce[index] + L"\n";
        }
    }
    return section;
}

std::wstring ReportTable::Repeated() const {
    using Row = std::array<std::wstring, 5>;
    std::vector<Row> rows;
    // Must stay in the same order as the column headings passed to Table below.
    constexpr std::array<Counter, kCounterCount> kCounters{Counter::Handles, Counter::PrivateBytes, Counter::GdiObjects,
                                                           Counter::UserObjects};
    bool unmeasured = false;
    for (const EntryPointResult& result : m_report.entryPoints) {
        // Only entry points with growth data get a row; if none have it, the section is left out
        // entirely.
        if (!result.growth) continue;
        Row row{FromUtf8(result.name).value_or(L"")};
        for (std::size_t index = 0; index < kCounters.size(); ++index) {
            const CounterGrowth& growth = result.growth->Of(kCounters[index]);
            unmeasured = unmeasured || !growth.measured;
            std::wstring cell = growth.measured ? ResourceGrowth::Amount(kCounters[index], growth.perCall) : L"-";
            // A counter that cannot be measured shows "-", and any one of them adds the footnote
            // below the table.
            row[index + 1] = cell + (growth.steady ? L" (grows)" : L"");
        }
        rows.push_back(row);
    }
    if (rows.empty()) return {};
    // The count is the request's repeat count; for example, 50 gives "50 calls".
    std::wstring section = L"\nRepeated calls (" + Count(m_report.request.repeat, L"call", L"calls") +
                           L" each in one child; growth per call after the first):\n";
    section += Table<5>({L"Entry point", L"Handles", L"Private bytes", L"GDI objects", L"USER objects"}, rows);
    if (unmeasured) section += L"  -: this system cannot count it\n";
    return section;
}

std::wstring ReportTable::Notes() const {
    std::wstring remarks;
    for (const EntryPointResult& result : m_report.entryPoints) {
        if (!result.remark.empty())
            remarks += L"  " + FromUtf8(result.name).value_or(L"") + L": " + result.remark + L"\n";
    }
    return remarks.empty() ? L"" : L"\nNotes:\n" + remarks;
}

std::wstring ReportTable::LeftBehind() const {
    std::wstring section = L"\nLeft on this machine:\n";
    // Every leftover is listed with what made it, and items that were there before the run are
    // marked as such.
    if (m_report.leftBehind.empty()) section += L"  nothing the library made\n";
    for (const Leftover& leftover : m_report.leftBehind) {
        section += L"  " + leftover.path + L" (" + leftover.madeBy +
                   (leftover.existedBefore ? L"; it was there before the run)\n" : L")\n");
    }
    section += L"The checker's own temporary folder " + m_report.temporaryFolder +
               (m_report.temporaryRemoved ? L" is removed.\n" : L" could NOT be removed.\n");
    return section;
}

std::wstring ReportTable::Summary() const {
    const auto& results = m_report.entryPoints;
    // The checked count covers only the selected entry points, while broken and leaking are
    // counted over every result.
    std::size_t checked = std::count_if(results.begin(), results.end(),
                                        [&](const auto& result) { return m_report.request.Selected(result.name); });
    std::size_t broken = std::count_if(results.begin(), results.end(), [](const auto& r) { return r.Broken(); });
    std::size_t leaking = std::count_if(results.begin(), results.end(), [](const auto& r) { return r.Leaks(); });
    // Broken entry points are left out here so they are not counted twice.
    std::size_t roundTrips =
        std::count_if(results.begin(), results.end(), [](const auto& r) { return !r.Broken() && r.Misbehaves(); });
    const auto& behaviour = m_report.behaviour;
    std::size_t misbehaving =
        std::count_if(behaviour.begin(), behaviour.end(), [](const auto& check) { return check.Failed(); });
    // Behaviour failures are reported out of the checks actually made, not counting skipped ones.
    std::size_t made =
        std::count_if(behaviour.begin(), behaviour.end(), [](const auto& check) { return !check.Skipped(); });
    // When only some entry points were selected, " checked" is added: with 2 of them selected and
    // 1 broken, this gives "1 of 2 entry points checked breaks the contract".
    std::wstring checkedText = checked == brimlok::kEntryPoints.size() ? L"" : L" checked";
    std::vector<std::wstring> parts;
    if (broken > 0) {
        parts.push_back(std::to_wstring(broken) + L" of " + Count(checked, L"entry point", L"entry points") +
                        checkedText + (broken == 1 ? L" breaks" : L" break") + L" the contract");
    }
    if (misbehaving > 0) {
        parts.push_back(std::to_wstring(misbehaving) + L" of " + Count(made, L"behaviour check", L"behaviour checks") +
                        (misbehaving == 1 ? L" fails" : L" fail"));
    }
    if (roundTrips > 0) {
        parts.push_back(Count(roundTrips, L"entry point fails", L"entry points fail") +
                        L" round trips of the input matrix");
    }
    if (leaking > 0) parts.push_back(Count(leaking, L"entry point leaks", L"entry points leak"));
    // The whole-library pass sentence is used only when every entry point was checked.
    if (parts.empty()) {
        return checked == brimlok::kEntryPoints.size()
                   ? L"\nResult: every check passed: the library keeps the contract.\n"
                   : L"\nResult: every check of the " + Count(checked, L"entry point", L"entry points") +
                         L" checked passed.\n";
    }
    std::wstring summary;
    for (const std::wstring& part : parts) summary += (summary.empty() ? L"" : L"; ") + part;
    return L"\nResult: " + summary + L".\n";
}
