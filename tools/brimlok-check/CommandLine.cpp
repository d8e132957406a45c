/*
 * Turns the argument list into one of four requests: a probe request when the first argument is
 * the hidden probe option, otherwise a check request, a help request or a usage error. The check
 * form walks the arguments once; options that take a value advance the shared iterator through
 * ParseOption, and ParseOnly may advance it further to take in bare entry point names. Numbers
 * pass through ParseNumber, which accepts only digits within a range, and entry point names are
 * matched exactly, with a case-insensitive comparison used only to word the error. The first error
 * ends parsing and is returned.
 */
#include "CommandLine.h"

#include "InputMatrix.h"
#include "Text.h"
#include "common/Utf8.h"
#include "library/EntryPoints.h"

#include <algorithm>
#include <cwctype>
#include <iterator>

namespace {

// Recognised only as the very first argument; anywhere else it falls through to the unknown-option
// error.
constexpr wchar_t kProbeOption[] = L"--probe";

constexpr wchar_t kHelp[] =
    L"usage: brimlok-check [options] <path to Brimlok.dll>\n"
    L"\n"
    L"Calls each entry point of the library on guarded buffers, in child processes,\n"
    L"and says whether it keeps the contract the debug console relies on, whether\n"
    L"it behaves like an encrypting library, and whether repeated calls leak.\n"
    L"\n"
    L"options:\n"
    L"  --destructive        also call Brimlok_DeleteSafebox (removes the real area)\n"
    L"  --contract-only      leave out the behaviour checks and the input matrix\n"
    L"  --repeat <n>         call each non-destructive entry point n times in one\n"
    L"                       child: growth per call of handles, private bytes, GDI\n"
    L"                       and USER objects; 0 to 1000, default 8, 0 turns it\n"
    L"                       off, a leak needs at least 3\n"
    L"  --timeout <seconds>  how long one call may take before it counts as hung;\n"
    L"                       1 to 3600, default 20\n"
    L"  --only <entry point>[,<entry point>...]\n"
    L"                       check only the entry points named (exact names)\n"
    L"  --input <case>       run only this case of the input matrix (size-4095,\n"
    L"                       space-in-path, ...: the read-me lists them)\n"
    L"  --section <name>     run only one section: contract, inputs, sequence,\n"
    L"                       behaviour or repeat\n"
    L"  --work-dir <folder>  make the checker's own folder in this one\n"
    L"                       (default: C:\\brimlok-check-work)\n"
    L"  --full               show the library's texts uncut\n"
    L"  --junit <file>       also write the findings as JUnit XML\n"
    L"  --json <file>        also write them as JSON (schema in the read-me);\n"
    L"                       \"-\" writes it to standard output instead of the table\n"
    L"  --help, -h, /?       show this text\n"
    L"\n"
    L"exit status:\n"
    L"  0  every check passed: the library keeps the contract\n"
    L"  1  at least one check failed: the library breaks the contract, misbehaves\n"
    L"     or leaks (or it is no Brimlok library at all)\n"
    L"  2  usage error: a bad argument, a missing file, a file that is not a DLL\n"
    L"     for this checker's architecture, or a checker that cannot set itself up\n"
    L"  3  the library does not load\n";

// --section accepts exactly these spellings; the error text in ParseText lists the same five by
// hand.
constexpr std::wstring_view kSections[] = {L"contract", L"inputs", L"sequence", L"behaviour", L"repeat"};

// A lone "-" is not an option, so it can stand for standard output after --junit or --json; "/?"
// is caught separately before this test.
bool IsOption(const std::wstring& argument) { return argument.size() > 1 && argument[0] == L'-'; }

// Joined with ", " for the error text; a name that does not convert from UTF-8 shows as empty.
std::wstring EntryPointNames() {
    std::wstring names;
    for (const brimlok::EntryPointInfo& entryPoint : brimlok::kEntryPoints) {
        names += (names.empty() ? L"" : L", ") + FromUtf8(entryPoint.name).value_or(L"");
    }
    return names;
}

// Exact, case-sensitive comparison; the first match, or null.
const brimlok::EntryPointInfo* EntryPointNamed(std::wstring_view name) {
    for (const brimlok::EntryPointInfo& entryPoint : brimlok::kEntryPoints) {
        if (FromUtf8(entryPoint.name).value_or(L"") == name) return &entryPoint;
    }
    return nullptr;
}

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// When the name differs from a real one only in case, the error names the exact spelling;
// otherwise it lists every name.
UsageError UnknownEntryPoint(const std::wstring& name) {
    for (const brimlok::EntryPointInfo& entryPoint : brimlok::kEntryPoints) {
        std::wstring exact = FromUtf8(entryPoint.name).value_or(L"");
        if (Lower(exact) == Lower(name)) {
            return UsageError{L"--only: no entry point \"" + name + L"\" (names are case-sensitive: \"" + exact +
                              L"\")"};
        }
    }
    return UsageError{L"--only: no entry point \"" + name + L"\"; the seven are " + EntryPointNames()};
}

}  // namespace

// An empty list selects everything, which is why ParseOnly needs its own empty-list test to add
// the first name.
bool CheckRequest::Selected(std::string_view entryPoint) const {
    return only.empty() || std::find(only.begin(), only.end(), entryPoint) != only.end();
}

// No section given runs every section; otherwise only the one whose name matches exactly.
bool CheckRequest::Runs(std::wstring_view name) const { return section.empty() || section == name; }

const wchar_t* CommandLine::Help() { return kHelp; }

CommandLine::CommandLine(std::vector<std::wstring> arguments) : m_arguments(std::move(arguments)) {}

Request CommandLine::Parse() const {
    if (!m_arguments.empty() && m_arguments.front() == kProbeOption) return ParseProbe();
    return ParseCheck();
}

// One key=value word of a probe's command line.
std::optional<UsageError> CommandLine::ProbeWord(const std::wstring& word, ProbeRequest& request) {
    std::size_t equals = word.find(L'=');
    std::wstring key = word.substr(0, equals);
    // A word without '=' gives the whole word as key and an empty value, so a bare "undo" works;
    // "undo=x" also sets undo and ignores x.
    std::wstring value = equals == std::wstring::npos ? std::wstring() : word.substr(equals + 1);
    if (key == L"undo") {
        request.undo = true;
    } else if (key == L"file") {
        request.filePath = value;
    } else if (key == L"work") {
        request.workFolder = value;
    } else if (key == L"input") {
        request.input = value;
    } else if (key == L"repeat" || key == L"from") {
        // repeat must be 1 to kMaxRepeat while from may be 0: "repeat=0" is rejected, "from=0"
        // accepted.
        std::optional<unsigned> number = ParseNumber(value, key == L"repeat" ? 1 : 0, CheckRequest::kMaxRepeat);
        if (!number) return UsageError{L"bad number in \"" + word + L"\""};
        if (key == L"repeat") {
            request.repeat = *number;
        } else {
            request.from = *number;
        }
    } else if (key == L"calls" || key == L"startup") {
        // Names are appended in order with duplicates kept, and words of the same key add to
        // earlier ones; an empty value adds nothing, and a trailing comma ends the loop without an
        // empty name.
        for (std::size_t start = 0; start < value.size();) {
            std::size_t comma = std::min(value.find(L',', start), value.size());
            auto probe = ProbeNamed(std::wstring_view(value).substr(start, comma - start));
            if (!probe) return UsageError{L"unknown probe in \"" + word + L"\""};
            (key == L"calls" ? request.calls : request.startUp).push_back(*probe);
            start = comma + 1;
        }
    } else {
        return UsageError{L"unknown probe word \"" + word + L"\""};
    }
    return std::nullopt;
}

// --probe <name> <report file> <library> [key=value ...]
Request CommandLine::ParseProbe() const {
    // The probe name, report path and library path are fixed in that order; key=value words are
    // optional.
    if (m_arguments.size() < 4) return UsageError{L"--probe takes a probe, a report file and a library"};
    auto probe = ProbeNamed(m_arguments[1]);
    if (!probe) return UsageError{L"unknown probe \"" + m_arguments[1] + L"\""};
    ProbeRequest request;
    request.probe = *probe;
    request.reportPath = m_arguments[2];
    request.libraryPath = m_arguments[3];
    for (std::size_t index = 4; index < m_arguments.size(); ++index) {
        if (auto error = ProbeWord(m_arguments[index], request)) return *error;
    }
    return request;
}

Request CommandLine::ParseCheck() const {
    CheckRequest request;
    bool haveLibrary = false;
    for (auto next = m_arguments.cbegin(); next != m_arguments.cend(); ++next) {
        const std::wstring& argument = *next;
        // Help wins over later problems but not earlier ones: "--bogus --help" returns the
        // unknown-option error.
        if (argument == L"--help" || argument == L"-h" || argument == L"/?") return HelpRequest{};
        if (IsOption(argument)) {
            if (auto error = ParseOption(next, request)) return *error;
        } else if (haveLibrary) {
            return UsageError{L"give exactly one library to check"};
        } else if (argument.empty()) {
            return UsageError{L"the path to the library is empty"};
        } else {
            request.libraryPath = argument;
            haveLibrary = true;
        }
    }
    if (!haveLibrary) return UsageError{L"no library to check was given"};
    // One report to a file and the other to "-" is allowed; only both on standard output clashes.
    if (request.junitPath == L"-" && request.jsonPath == L"-") {
        return UsageError{L"only one report can go to standard output"};
    }
    return request;
}

std::optional<UsageError> CommandLine::ParseOption(Position& next, CheckRequest& request) const {
    const std::wstring option = *next;
    if (option == L"--destructive") {
        request.destructive = true;
        return std::nullopt;
    }
    if (option == L"--contract-only") {
        request.contractOnly = true;
        return std::nullopt;
    }
    if (option == L"--full") {
        request.full = true;
        return std::nullopt;
    }
    // These three take free text, checked in ParseText rather than as numbers or file names.
    const bool text = option == L"--work-dir" || option == L"--input" || option == L"--section";
    if (option != L"--timeout" && option != L"--repeat" && option != L"--only" && option != L"--junit" &&
        option != L"--json" && !text) {
        return UsageError{L"unknown option \"" + option + L"\""};
    }
    // Stepping back leaves next on the last argument, so the caller's increment reaches end
    // instead of going past it.
    if (++next == m_arguments.cend()) {
        --next;
        if (option == L"--timeout") return UsageError{L"--timeout needs a number of seconds"};
        if (option == L"--repeat") return UsageError{L"--repeat needs a number of calls"};
        if (option == L"--only") return UsageError{L"--only needs the name of an entry point"};
        if (text) return UsageError{option + L" needs a value"};
        return UsageError{option + L" needs a file name (or - for standard output)"};
    }
    const std::wstring& value = *next;
    if (text) return ParseText(option, value, request);
    if (option == L"--timeout") {
        // NumberOption writes only on success, so the default stays when an error is returned.
        return NumberOption(option, value, {1, CheckRequest::kMaxTimeoutSeconds, L"seconds"}, request.timeoutSeconds);
    } else if (option == L"--repeat") {
        return NumberOption(option, value, {0, CheckRequest::kMaxRepeat, L"calls"}, request.repeat);
    } else if (option == L"--only") {
        return ParseOnly(next, request);
    } else if (value.empty() || (IsOption(value) && value != L"-")) {
        return UsageError{option + L" needs a file name (or - for standard output), not \"" + value + L"\""};
    } else {
        (option == L"--junit" ? request.junitPath : request.jsonPath) = value;
    }
    return std::nullopt;
}

std::optional<UsageError> CommandLine::ParseText(const std::wstring& option, const std::wstring& value,
                                                 CheckRequest& request) const {
    // An empty value is rejected for all three options before any lookup.
    if (value.empty()) return UsageError{option + L" needs a value"};
    if (option == L"--work-dir") {
        request.workDir = value;
    } else if (option == L"--input") {
        // The case must name an entry of the input matrix.
        if (InputMatrix::Named(value) == nullptr) return UsageError{L"--input: no input \"" + value + L"\""};
        request.input = value;
    } else {
        if (std::find(std::begin(kSections), std::end(kSections), value) == std::end(kSections)) {
            return UsageError{L"--section: no section \"" + value +
                              L"\"; the five are contract, inputs, sequence, behaviour, repeat"};
        }
        request.section = value;
    }
    return std::nullopt;
}

// "--timeout takes a whole number of seconds from 1 to 3600, not "2s"" when the value is out of range.
std::optional<UsageError> CommandLine::NumberOption(const std::wstring& option, const std::wstring& value,
                                                    const Range& range, unsigned& into) {
    std::optional<unsigned> number = ParseNumber(value, range.minimum, range.maximum);
    if (!number) {
        return UsageError{option + L" takes a whole number of " + range.unit + L" from " +
                          std::to_wstring(range.minimum) + L" to " + std::to_wstring(range.maximum) + L", not \"" +
                          value + L"\""};
    }
    into = *number;
    return std::nullopt;
}

// A comma-separated list, and any exact entry point names right after it.
std::optional<UsageError> CommandLine::ParseOnly(Position& next, CheckRequest& request) const {
    std::wstring list = *next;
    // The <= makes an empty list or a trailing comma yield an empty name, which matches no entry
    // point, so "--only A," fails with an unknown-name error.
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t comma = std::min(list.find(L',', start), list.size());
        std::wstring name = list.substr(start, comma - start);
        const brimlok::EntryPointInfo* entryPoint = EntryPointNamed(name);
        if (entryPoint == nullptr) return UnknownEntryPoint(name);
        // Selected is true for every name while the list is empty, so the empty() test lets the
        // first name in; later names are added only once, e.g. "A,B,A" gives A, B.
        if (!request.Selected(entryPoint->name) || request.only.empty()) request.only.push_back(entryPoint->name);
        start = comma + 1;
    }
    // Following arguments are taken only while each is an exact entry point name, so the first
    // other argument, such as the library path, is left for ParseCheck.
    while (next + 1 != m_arguments.cend() && EntryPointNamed(*(next + 1)) != nullptr) {
        ++next;
        std::string_view name = EntryPointNamed(*next)->name;
        if (!request.Selected(name)) request.only.push_back(name);
    }
    return std::nullopt;
}

// Digits only: no sign, no fraction, no unit. Stopping past the maximum keeps
// any number of digits from overflowing.
std::optional<unsigned> CommandLine::ParseNumber(const std::wstring& text, unsigned minimum, unsigned maximum) {
    if (text.empty()) return std::nullopt;
    unsigned value = 0;
    for (wchar_t digit : text) {
        if (digit < L'0' || digit > L'9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(digit - L'0');
        // The check after each digit stops the value early: with a maximum of 3600, "99999" stops
        // at 9999, well inside unsigned. Leading zeros pass, "007" giving 7.
        if (value > maximum) return std::nullopt;
    }
    // The minimum can only be judged after the last digit: "0" for --timeout is rejected here.
    if (value < minimum) return std::nullopt;
    return value;
}
