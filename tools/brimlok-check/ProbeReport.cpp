/*
 * Reads the line-by-line report a probe child writes back into a ProbeReport. Parse cuts the text
 * at newlines and uses each line's first word as its key. ParseLine handles the load-level keys
 * and passes everything else to ParseStateLine. Per-call keys go through ParseCallLine, into the
 * last announced CallRecord or, before any "call" line, into the report's own fields. Other keys
 * append to lists or fill the crash record. Unknown keys are ignored, and malformed numbers give
 * an empty optional or a default, so a report cut short still parses.
 */
#include "ProbeReport.h"

#include "Text.h"
#include "common/Utf8.h"

#include <charconv>

namespace {

template <class Number>
std::optional<Number> NumberOf(std::string_view text, int base = 10) {
    // Succeeds only when the whole text is one number: "12x", an empty text, a sign on an unsigned
    // type or an out-of-range value all give nullopt. With base 16 no "0x" prefix is accepted.
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Splits off the first space-separated word.
std::string_view NextWord(std::string_view& rest) {
    // A line "call encrypt 3" gives "call" and leaves "encrypt 3". With no space, the whole rest
    // is the word and rest becomes empty. Two spaces in a row give an empty word.
    std::size_t space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    return word;
}

// "start" is never named, so Start stays only as the initial value. Unknown names leave the phase
// as it was.
std::optional<ProbePhase> PhaseNamed(std::string_view name) {
    if (name == "load") return ProbePhase::Load;
    if (name == "call") return ProbePhase::Call;
    if (name == "unload") return ProbePhase::Unload;
    return std::nullopt;
}

// Expects a hex exception code, a decimal access kind and a hex address. If any one is missing or
// malformed the result is nullopt, and assigning it clears an earlier crash. The three text fields
// start empty and are filled by later crash-at, crash-frame and crash-cxx lines.
std::optional<CrashRecord> CrashOf(std::string_view rest, ProbePhase phase) {
    auto code = NumberOf<unsigned long>(NextWord(rest), 16);
    auto access = NumberOf<std::uint64_t>(NextWord(rest));
    auto address = NumberOf<std::uint64_t>(NextWord(rest), 16);
    if (!code || !access || !address) return std::nullopt;
    return CrashRecord{static_cast<DWORD>(*code), *access, *address, phase, {}, {}, {}};
}

std::optional<BufferLayout> LayoutOf(std::string_view rest) {
    auto start = NumberOf<std::uint64_t>(NextWord(rest), 16);
    auto bytes = NumberOf<std::size_t>(NextWord(rest));
    if (!start || !bytes) return std::nullopt;
    return BufferLayout{*start, *bytes};
}

// The child writes durations as "%.1f": digits, a point, digits. Read here by
// hand: the standard reader of floating-point text is large for this one form.
std::optional<double> MicrosecondsOf(std::string_view text) {
    // Worked example: "12.5" gives whole 12, parts 5 and scale 10, so 12.5. "1.05" gives parts 5
    // and scale 100, so 1.05, because the scale counts the leading zeros too. "7" gives 7.0. "3."
    // and ".5" are rejected.
    std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || (point != std::string_view::npos && fraction.empty())) return std::nullopt;
    auto units = NumberOf<std::uint64_t>(whole);
    auto parts = fraction.empty() ? std::optional<std::uint64_t>(0) : NumberOf<std::uint64_t>(fraction);
    // Eighteen fraction digits is the limit, because at that length both the digits and the power
    // of ten still fit in 64 bits.
    if (!units || !parts || fraction.size() > 18) return std::nullopt;
    double scale = 1;
    for (std::size_t digit = 0; digit < fraction.size(); ++digit) scale *= 10;
    return static_cast<double>(*units) + static_cast<double>(*parts) / scale;
}

// "repeat <microseconds> <change of each counter, or ->"
std::optional<RepeatSample> RepeatOf(std::string_view rest) {
    // A missing or malformed duration drops the whole sample. A counter written as "-", or left
    // out, becomes an empty optional in its slot only.
    RepeatSample sample;
    auto microseconds = MicrosecondsOf(NextWord(rest));
    if (!microseconds) return std::nullopt;
    sample.microseconds = *microseconds;
    for (auto& change : sample.change) change = NumberOf<std::int64_t>(NextWord(rest));
    return sample;
}

// Lines about one call: into the call announced last, or the report itself.
template <class Target>
bool ParseCallLine(Target& target, std::string_view key, std::string_view rest) {
    // The same field names exist on ProbeReport and CallRecord, so one template serves both. It
    // returns false for keys it does not know so the caller can try the rest.
    if (key == "layout") {
        target.layout = LayoutOf(rest);
    } else if (key == "returned") {
        target.returned = true;
    } else if (key == "sentinel") {
        std::string_view state = NextWord(rest);
        // Only "damaged" sets the field: the count after it, or 1 when the count is missing or
        // malformed.
        if (state == "damaged") target.sentinelDamage = NumberOf<std::size_t>(rest).value_or(1);
    } else if (key == "buffer") {
        // A malformed hex text gives an empty buffer. The zero padding below happens only if a
        // layout line came before this buffer line.
        target.buffer = text::FromHex(rest).value_or(std::vector<std::uint8_t>());
        // The child leaves out the zeros at the end.
        if (target.layout && target.buffer.size() < target.layout->bytes) target.buffer.resize(target.layout->bytes);
    } else if (key == "visit-folder") {
        // Any word but "present" stores false, not an empty optional.
        target.visitFolderPresent = rest == "present";
    } else if (key == "duration") {
        target.microseconds = MicrosecondsOf(rest);
    } else if (key == "left") {
        target.leftChanged.push_back(FromUtf8(rest).value_or(L""));
    } else {
        return false;
    }
    return true;
}

// "call encrypt 2 a b" gives probe "encrypt", number 2 and input "a b", since the input is the
// whole rest. A missing number gives 1.
CallRecord CallOf(std::string_view rest) {
    CallRecord call;
    call.probe = std::string(NextWord(rest));
    call.number = NumberOf<unsigned>(NextWord(rest)).value_or(1);
    call.input = FromUtf8(rest).value_or(L"");
    return call;
}

void ParseStateLine(ProbeReport& report, std::string_view key, std::string_view rest) {
    // Until the first "call" line, per-call keys land on the report itself. "call" is not a
    // ParseCallLine key, so it falls through to the branches below.
    bool parsed =
        report.calls.empty() ? ParseCallLine(report, key, rest) : ParseCallLine(report.calls.back(), key, rest);
    if (parsed) return;
    if (key == "missing") {
        report.entryPointMissing = true;
    } else if (key == "call") {
        report.calls.push_back(CallOf(rest));
    } else if (key == "repeat") {
        if (auto sample = RepeatOf(rest)) report.repeats.push_back(*sample);
    } else if (key == "finding") {
        // The input is a single word; the finding's text is everything after it.
        std::string probe(NextWord(rest));
        std::wstring input = FromUtf8(NextWord(rest)).value_or(L"");
        report.findings.push_back({probe, input, FromUtf8(rest).value_or(L"")});
    } else if (key == "input-skipped") {
        std::wstring name = FromUtf8(NextWord(rest)).value_or(L"");
        report.inputsSkipped.emplace_back(name, std::string(rest));
    } else if (key == "inputs") {
        report.inputsDone = rest == "done";
    } else if (key == "crash-at") {
        // The module and offset first; the library's own name for the place, when found, after it.
        if (report.crash) report.crash->location = FromUtf8(rest).value_or(L"");
    } else if (key == "crash-frame") {
        if (report.crash) report.crash->frames.push_back(FromUtf8(rest).value_or(L""));
    } else if (key == "crash-cxx") {
        if (report.crash) report.crash->cxxType = FromUtf8(rest).value_or(L"");
    } else if (key == "near-miss") {
        std::string name(NextWord(rest));
        // Groups lines by their first word; operator[] creates the list on first use.
        report.nearMisses[name].emplace_back(rest);
    } else if (key == "error") {
        report.childError = FromUtf8(rest).value_or(L"");
    }
}

void ParseLine(ProbeReport& report, std::string_view key, std::string_view rest) {
    if (key == "phase") {
        if (auto named = PhaseNamed(rest)) report.phase = *named;
    } else if (key == "load-error") {
        report.loadError = NumberOf<DWORD>(rest);
    } else if (key == "acp") {
        report.codePage = NumberOf<UINT>(rest);
    } else if (key == "export") {
        std::string_view name = NextWord(rest);
        // "export Name 1" records true; any other value records false.
        report.exports[std::string(name)] = rest == "1";
    } else if (key == "crash") {
        // The phase it interrupted is the last one announced before it.
        report.crash = CrashOf(rest, report.phase);
    } else {
        ParseStateLine(report, key, rest);
    }
}

}  // namespace

ProbeReport ProbeReport::Parse(std::string_view text) {
    ProbeReport report;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // An empty line gives an empty key, which matches no branch.
        std::string_view key = NextWord(line);
        ParseLine(report, key, line);
    }
    // The fields of the report itself tell of the last call, for the readers of one call.
    if (!report.calls.empty()) report.TellOf(report.calls.back());
    return report;
}

// Copies only the seven per-call fields; lists such as calls and repeats are left untouched.
void ProbeReport::TellOf(const CallRecord& call) {
    layout = call.layout;
    returned = call.returned;
    sentinelDamage = call.sentinelDamage;
    buffer = call.buffer;
    visitFolderPresent = call.visitFolderPresent;
    microseconds = call.microseconds;
    leftChanged = call.leftChanged;
}

// Without announced calls, the record is built from the report's own fields, with an empty probe
// and input and number 1.
CallRecord ProbeReport::LastCall() const {
    if (!calls.empty()) return calls.back();
    CallRecord call;
    call.layout = layout;
    call.returned = returned;
    call.sentinelDamage = sentinelDamage;
    call.buffer = buffer;
    call.visitFolderPresent = visitFolderPresent;
    call.microseconds = microseconds;
    call.leftChanged = leftChanged;
    return call;
}
