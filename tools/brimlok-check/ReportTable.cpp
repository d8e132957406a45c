#include "ReportTable.h"

#include "Text.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr std::array<const wchar_t*, 5> kHeadings{L"Entry point", L"Found", L"Outcome", L"Verdict", L"Text"};

std::wstring Verdict(const EntryPointResult& result) {
    if (result.Broken()) return L"BROKEN";
    if (result.skipped) return L"skipped";
    return result.refused ? L"ok (refusal)" : L"ok";
}

std::array<std::wstring, 5> Cells(const EntryPointResult& result) {
    return {text::FromUtf8(result.name), result.found ? L"yes" : L"NO", result.outcome, Verdict(result), result.text};
}

// The last column is not padded: a long text only makes its own line longer.
std::wstring Line(const std::array<std::wstring, 5>& cells, const std::array<std::size_t, 5>& widths) {
    std::wstring line;
    for (std::size_t column = 0; column + 1 < cells.size(); ++column) {
        line += cells[column];
        line.append(widths[column] - cells[column].size() + 2, L' ');
    }
    return line + cells.back() + L"\n";
}

}  // namespace

ReportTable::ReportTable(std::wstring libraryPath, std::vector<EntryPointResult> results)
    : m_libraryPath(std::move(libraryPath)), m_results(std::move(results)) {}

std::wstring ReportTable::Render() const {
    return L"brimlok-check: " + m_libraryPath + L"\n\n" + Rows() + Notes() + Summary();
}

std::wstring ReportTable::Rows() const {
    std::array<std::wstring, 5> headings;
    std::array<std::size_t, 5> widths{};
    for (std::size_t column = 0; column < headings.size(); ++column) {
        headings[column] = kHeadings[column];
        widths[column] = headings[column].size();
    }
    std::vector<std::array<std::wstring, 5>> rows;
    for (const EntryPointResult& result : m_results) {
        rows.push_back(Cells(result));
        for (std::size_t column = 0; column < widths.size(); ++column) {
            widths[column] = std::max(widths[column], rows.back()[column].size());
        }
    }
    std::array<std::wstring, 5> rules;
    for (std::size_t column = 0; column < rules.size(); ++column) rules[column].assign(widths[column], L'-');
    std::wstring table = Line(headings, widths) + Line(rules, widths);
    for (const auto& row : rows) table += Line(row, widths);
    return table;
}

std::wstring ReportTable::Notes() const {
    std::wstring problems;
    std::wstring remarks;
    for (const EntryPointResult& result : m_results) {
        std::wstring name = text::FromUtf8(result.name);
        for (const std::wstring& breach : result.breaches) problems += L"  " + name + L": " + breach + L"\n";
        if (!result.remark.empty()) remarks += L"  " + name + L": " + result.remark + L"\n";
    }
    std::wstring notes;
    if (!problems.empty()) notes += L"\nProblems:\n" + problems;
    if (!remarks.empty()) notes += L"\nNotes:\n" + remarks;
    return notes;
}

std::wstring ReportTable::Summary() const {
    auto broken = std::count_if(m_results.begin(), m_results.end(), [](const auto& result) { return result.Broken(); });
    if (broken > 0) {
        return L"\nResult: " + std::to_wstring(broken) + L" of " + std::to_wstring(m_results.size()) +
               L" entry points break the contract.\n";
    }
    return L"\nResult: every entry point checked keeps the contract.\n";
}
