/*
 * Builds the report as one JSON object, with no whitespace except a final newline. Small helpers
 * (String, Number, Optional, Array, Member, Object) each return an already-encoded JSON fragment.
 * The larger pieces are built from these fragments: CheckObject for each check, Growth for the
 * resource counters, EntryPoint for each entry point, and Render for the top level with its
 * options, behaviour checks and leftovers. Every fragment is a complete value, so Array and Object
 * only need to join them with commas.
 */
#include "JsonReport.h"

#include "Text.h"
#include "common/Utf8.h"

#include <cstdio>
#include <vector>

namespace {

std::string String(std::wstring_view text) {
    std::string utf8 = ToUtf8(text);
    std::string quoted = "\"";
    for (char character : utf8) {
        auto byte = static_cast<unsigned char>(character);
        if (character == '"' || character == '\\') {
            quoted += '\\';
            quoted += character;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            quoted += escaped;
        } else {
            quoted += character;
        }
    }
    return quoted + "\"";
}

// Text that is not valid UTF-8 is written as the empty string "" rather than failing.
std::string String(std::string_view ascii) { return String(FromUtf8(ascii).value_or(L"")); }

std::string Bool(bool value) { return value ? "true" : "false"; }

std::string Number(double value) {
    char text[32];
    // Always three decimals: 12.5 prints as 12.500.
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

template <class Value>
std::string Optional(const std::optional<Value>& value) {
    // Any arithmetic value goes through Number, so an integer count also gets three decimals; an
    // absent value becomes null.
    return value ? Number(static_cast<double>(*value)) : "null";
}

// An empty string counts as absent here, so a real empty value cannot be told apart from none.
std::string OptionalString(const std::wstring& text) { return text.empty() ? "null" : String(text); }

std::string Array(const std::vector<std::string>& items) {
    std::string array = "[";
    // A size above 1 means an item already follows the opening bracket. So a comma goes before
    // every item except the first, and each item is inserted as given, already encoded.
    for (const std::string& item : items) array += (array.size() > 1 ? "," : "") + item;
    return array + "]";
}

// The name is encoded like any other string; the value must already be JSON.
std::string Member(const char* name, const std::string& value) { return String(std::string_view(name)) + ":" + value; }

std::string Object(const std::vector<std::string>& members) {
    std::string object = "{";
    for (const std::string& member : members) object += (object.size() > 1 ? "," : "") + member;
    return object + "}";
}

const char* SectionName(Section section) {
    switch (section) {
        case Section::Behaviour:
            return "behaviour";
        case Section::Leak:
            return "leak";
        // Any section other than Behaviour and Leak is reported as contract, the same mapping the
        // JUnit failure type uses.
        default:
            return "contract";
    }
}

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Kept:
            return "kept";
        case Verdict::Broken:
            return "broken";
        case Verdict::NotALibrary:
            return "not-a-library";
        case Verdict::NotLoaded:
            return "not-loaded";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

// Each finding with the command line that makes its one call again.
std::string CheckObject(const Check& check) {
    std::vector<std::string> findings;
    for (std::size_t index = 0; index < check.findings.size(); ++index) {
        // A finding past the end of reproduce, or one with an empty command, gets reproduce null.
        std::wstring command = index < check.reproduce.size() ? check.reproduce[index] : L"";
        findings.push_back(
            Object({Member("text", String(check.findings[index])), Member("reproduce", OptionalString(command))}));
    }
    std::vector<std::string> warnings;
    for (const std::wstring& warning : check.warnings) warnings.push_back(String(warning));
    // Failed takes precedence over Skipped, so a check that is both reports failed.
    const char* status = check.Failed() ? "failed" : check.Skipped() ? "skipped" : "passed";
    return Object({Member("id", String(std::string_view(check.id))),
                   Member("section", String(std::string_view(SectionName(check.section)))),
                   Member("title", String(check.title)), Member("status", String(std::string_view(status))),
                   Member("findings", Array(findings)), Member("warnings", Array(warnings)),
                   Member("skipReason", OptionalString(check.skipped)),
                   Member("durationMs", Optional(check.milliseconds))});
}

std::string Growth(const std::optional<ResourceGrowth>& growth) {
    // An absent growth gives null. Otherwise the object holds calls plus one object per counter,
    // in the order Handles, PrivateBytes, GdiObjects, UserObjects, each keyed by
    // ResourceGrowth::Key.
    if (!growth) return "null";
    std::vector<std::string> members{Member("calls", Number(static_cast<double>(growth->Calls())))};
    for (Counter counter : {Counter::Handles, Counter::PrivateBytes, Counter::GdiObjects, Counter::UserObjects}) {
        const CounterGrowth& of = growth->Of(counter);
        members.push_back(Member(
            ResourceGrowth::Key(counter),
            Object({Member("perCall", of.measured ? Number(of.perCall) : "null"), Member("steady", Bool(of.steady))})));
    }
    return Object(members);
}

std::string EntryPointVerdict(const EntryPointResult& result) {
    // The first matching state wins: broken, leaks, misbehaves, skipped, then ok-refusal or ok. So
    // an entry point that both leaks and misbehaves reports leaks.
    if (result.Broken()) return "broken";
    if (result.Leaks()) return "leaks";
    if (result.Misbehaves()) return "misbehaves";
    if (result.skipped) return "skipped";
    return result.refused ? "ok-refusal" : "ok";
}

}  // namespace

JsonReport::JsonReport(const RunReport& report) : m_report(report) {}

std::string JsonReport::EntryPoint(const EntryPointResult& result) const {
    std::vector<std::string> checks;
    for (const Check& check : result.checks) checks.push_back(CheckObject(check));
    // exceptionCode is written as a decimal integer only for a crashed call; any other end gives
    // null.
    bool crashed = result.outcome.end == CallEnd::Crashed;
    return Object({Member("name", String(result.name)), Member("found", Bool(result.found)),
                   Member("selected", Bool(m_report.request.Selected(result.name))),
                   Member("outcome", String(OutcomeText(result.outcome))),
                   Member("exceptionCode", crashed ? std::to_string(result.outcome.code) : "null"),
                   Member("verdict", String(std::string_view(EntryPointVerdict(result)))),
                   Member("text", result.fullText == L"-" ? "null" : String(result.fullText)),
                   Member("refused", Bool(result.refused)), Member("medianMs", Optional(result.medianMs)),
                   Member("note", OptionalString(result.remark)), Member("growthPerCall", Growth(result.growth)),
                   Member("checks", Array(checks))});
}

std::string JsonReport::Render() const {
    const CheckRequest& request = m_report.request;
    std::vector<std::string> only;
    for (std::string_view name : request.only) only.push_back(String(name));
    std::vector<std::string> entryPoints;
    for (const EntryPointResult& result : m_report.entryPoints) entryPoints.push_back(EntryPoint(result));
    std::vector<std::string> behaviour;
    for (const Check& check : m_report.behaviour) behaviour.push_back(CheckObject(check));
    std::vector<std::string> left;
    for (const Leftover& leftover : m_report.leftBehind) {
        left.push_back(Object({Member("path", String(leftover.path)), Member("what", String(leftover.madeBy)),
                               Member("existedBefore", Bool(leftover.existedBefore))}));
    }
    // The options repeat the request so a reader can tell how the run was made; an empty workDir,
    // input or section becomes null.
    std::string options =
        Object({Member("destructive", Bool(request.destructive)), Member("contractOnly", Bool(request.contractOnly)),
                Member("repeat", std::to_string(request.repeat)),
                Member("timeoutSeconds", std::to_string(request.timeoutSeconds)), Member("only", Array(only)),
                Member("workDir", OptionalString(request.workDir)), Member("input", OptionalString(request.input)),
                Member("section", OptionalString(request.section))});
    // version is kSchemaVersion; the trailing newline makes the output end as a complete text
    // line.
    return Object({Member("schema", String(std::string_view("brimlok-check"))),
                   Member("version", std::to_string(kSchemaVersion)), Member("library", String(m_report.libraryPath)),
                   Member("verdict", String(std::string_view(VerdictName(m_report.verdict)))),
                   Member("exitStatus", std::to_string(m_report.ExitStatus())),
                   Member("problem", OptionalString(m_report.problem)), Member("options", options),
                   Member("durationMs", Number(m_report.milliseconds)), Member("entryPoints", Array(entryPoints)),
                   Member("behaviour", Array(behaviour)), Member("leftBehind", Array(left)),
                   Member("temporaryFolder", String(m_report.temporaryFolder)),
                   Member("temporaryFolderRemoved", Bool(m_report.temporaryRemoved))}) +
           "\n";
}
