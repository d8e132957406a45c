/*
 * Turns a RunReport into JUnit XML text. Render gathers one TestCase per check, adds a "loads"
 * case when the library could not be loaded, and totals the failures and skips. Case then writes
 * each test case element, using Xml, Seconds, Joined and Warnings to format its text. A TestCase
 * points into the report, so the report must stay alive for the whole of Render.
 */
#include "JUnitReport.h"

#include "Text.h"
#include "common/Utf8.h"

#include <cstdio>
#include <vector>

namespace {

// Pairs a check with the classname it is filed under: the entry point's name, "library" or
// "behaviour". The pointer borrows from the report or from Render's local check, so a TestCase
// must not outlive Render.
struct TestCase {
    std::string className;
    const Check* check;
};

// Markup escaped; characters XML 1.0 cannot hold at all written as \xNN.
std::string Xml(std::wstring_view text) {
    std::wstring escaped;
    for (wchar_t character : text) {
        switch (character) {
            case L'&':
                escaped += L"&amp;";
                break;
            case L'<':
                escaped += L"&lt;";
                break;
            case L'>':
                escaped += L"&gt;";
                break;
            case L'"':
                escaped += L"&quot;";
                break;
            default:
                // XML 1.0 has no form, not even a character reference, for these characters: the
                // controls other than tab, newline and carriage return, and the noncharacters
                // U+FFFE and U+FFFF. For example, U+0007 becomes the four characters \x07.
                if ((character < 0x20 && character != L'\t' && character != L'\n' && character != L'\r') ||
                    character == 0xFFFE || character == 0xFFFF) {
                    wchar_t code[8];
                    // %02X pads to at least two digits; 0xFFFF gives \xFFFF, which is six
                    // characters plus the terminator and still fits in eight.
                    std::swprintf(code, 8, L"\\x%02X", static_cast<unsigned>(character));
                    escaped += code;
                } else {
                    escaped.push_back(character);
                }
        }
    }
    return ToUtf8(escaped);
}

std::string Seconds(const std::optional<double>& milliseconds) {
    char text[32];
    // A missing duration is written as zero. For example, 1234.5 ms becomes "1.234500".
    std::snprintf(text, sizeof text, "%.6f", milliseconds.value_or(0) / 1000.0);
    return text;
}

// Each finding on a line, the command line that reproduces it on the next.
std::wstring Joined(const Check& check) {
    std::wstring joined;
    for (std::size_t index = 0; index < check.findings.size(); ++index) {
        joined += (joined.empty() ? L"" : L"\n") + check.findings[index];
        // reproduce may be shorter than findings, and an empty command adds no line.
        if (index < check.reproduce.size() && !check.reproduce[index].empty()) {
            joined += L"\n  reproduce: " + check.reproduce[index];
        }
    }
    return joined;
}

std::string Warnings(const Check& check) {
    std::wstring text;
    for (const std::wstring& warning : check.warnings) text += L"warning: " + warning + L"\n";
    return text.empty() ? "" : "      <system-out>" + Xml(text) + "</system-out>\n";
}

std::string Case(const TestCase& testCase) {
    const Check& check = *testCase.check;
    std::string xml = "    <testcase classname=\"" + testCase.className + "\" name=\"" + check.id + ": " +
                      Xml(check.title) + "\" time=\"" + Seconds(check.milliseconds) + "\"";
    // A failure takes precedence over a skip, as in Render's counting, so a check that is both
    // shows only its failure.
    if (check.Failed()) {
        // Behaviour and Leak map to their own type; any other section is written as contract.
        xml += ">\n      <failure message=\"" + Xml(check.findings.front()) + "\" type=\"" +
               (check.section == Section::Behaviour ? "behaviour"
                : check.section == Section::Leak    ? "leak"
                                                    : "contract") +
               "\">" + Xml(Joined(check)) + "</failure>\n" + Warnings(check) + "    </testcase>\n";
    } else if (check.Skipped()) {
        xml += ">\n      <skipped message=\"" + Xml(check.skipped) + "\"/>\n    </testcase>\n";
    } else if (!check.warnings.empty()) {
        xml += ">\n" + Warnings(check) + "    </testcase>\n";
    } else {
        xml += "/>\n";
    }
    return xml;
}

}  // namespace

JUnitReport::JUnitReport(const RunReport& report) : m_report(report) {}

std::string JUnitReport::Render() const {
    std::vector<TestCase> cases;
    // A library that cannot be checked at all is one failed case.
    Check library{"loads",
                  L"the library loads and exports the Brimlok entry points",
                  Section::Contract,
                  {m_report.problem},
                  {},
                  std::nullopt,
                  {},
                  {}};
    // The loads case is listed only for these two verdicts; its one finding is the report's
    // problem text.
    if (m_report.verdict == Verdict::NotLoaded || m_report.verdict == Verdict::NotALibrary) {
        cases.push_back({"library", &library});
    }
    for (const EntryPointResult& result : m_report.entryPoints) {
        for (const Check& check : result.checks) cases.push_back({std::string(result.name), &check});
    }
    for (const Check& check : m_report.behaviour) cases.push_back({"behaviour", &check});
    std::size_t failures = 0;
    std::size_t skipped = 0;
    for (const TestCase& testCase : cases) {
        failures += testCase.check->Failed();
        // A check that is both skipped and failed is counted once, as a failure; errors is always
        // 0.
        skipped += !testCase.check->Failed() && testCase.check->Skipped();
    }
    // The same counts are written on both the testsuites and the testsuite element.
    std::string counts = "tests=\"" + std::to_string(cases.size()) + "\" failures=\"" + std::to_string(failures) +
                         "\" errors=\"0\" skipped=\"" + std::to_string(skipped) + "\" time=\"" +
                         Seconds(m_report.milliseconds) + "\"";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"brimlok-check\" " + counts +
                      ">\n  <testsuite name=\"brimlok-check " + Xml(m_report.libraryPath) + "\" " + counts + ">\n";
    for (const TestCase& testCase : cases) xml += Case(testCase);
    std::wstring left;
    for (const Leftover& leftover : m_report.leftBehind) left += L"left on the machine: " + leftover.path + L"\n";
    // Files left behind belong to no single check, so they go in the suite's own system-out.
    if (!left.empty()) xml += "    <system-out>" + Xml(left) + "</system-out>\n";
    return xml + "  </testsuite>\n</testsuites>\n";
}
