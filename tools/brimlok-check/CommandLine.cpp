#include "CommandLine.h"

#include "Text.h"
#include "common/Utf8.h"
#include "library/EntryPoints.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr wchar_t kProbeOption[] = L"--probe";

constexpr wchar_t kHelp[] =
    L"usage: brimlok-check [options] <path to Brimlok.dll>\n"
    L"\n"
    L"Calls each entry point of the library on guarded buffers, each call in a child process,\n"
    L"and says whether it keeps the contract the debug console relies on, whether it behaves\n"
    L"like an encrypting library, and whether repeated calls leak.\n"
    L"\n"
    L"options:\n"
    L"  --destructive          also call Brimlok_DeleteSafebox, which removes the real area\n"
    L"  --contract-only        leave out the behaviour checks (encrypt, decrypt, refusals)\n"
    L"  --repeat <n>           call each non-destructive entry point n times in one child and\n"
    L"                         report the growth per call of handles, private bytes, GDI and\n"
    L"                         USER objects, and the median duration; 0 to 1000, default 8,\n"
    L"                         0 turns it off, a leak needs at least 3\n"
    L"  --timeout <seconds>    how long one call may take before it counts as hung; 1 to 3600,\n"
    L"                         default 20\n"
    L"  --only <entry point>[,<entry point>...]\n"
    L"                         check only the entry points named (exact names; repeatable)\n"
    L"  --full                 show the library's texts uncut\n"
    L"  --junit <file>         also write the findings as JUnit XML, one test case per check\n"
    L"  --json <file>          also write them as JSON (schema in the checker's read-me);\n"
    L"                         \"-\" writes it to standard output in place of the table\n"
    L"  --help, -h, /?         show this text\n"
    L"\n"
    L"exit status:\n"
    L"  0  every check passed: the library keeps the contract\n"
    L"  1  at least one check failed: the library breaks the contract, misbehaves or leaks\n"
    L"     (or it is no Brimlok library at all)\n"
    L"  2  usage error: a bad argument, a missing file, a file that is not a DLL for this\n"
    L"     checker's architecture, or a checker that cannot set itself up\n"
    L"  3  the library does not load\n";

bool IsOption(const std::wstring& argument) { return argument.size() > 1 && argument[0] == L'-'; }

std::wstring EntryPointNames() {
    std::wstring names;
    for (const brimlok::EntryPointInfo& entryPoint : brimlok::kEntryPoints) {
        names += (names.empty() ? L"" : L", ") + FromUtf8(entryPoint.name).value_or(L"");
    }
    return names;
}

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

bool CheckRequest::Selected(std::string_view entryPoint) const {
    return only.empty() || std::find(only.begin(), only.end(), entryPoint) != only.end();
}

const wchar_t* CommandLine::Help() { return kHelp; }

CommandLine::CommandLine(std::vector<std::wstring> arguments) : m_arguments(std::move(arguments)) {}

Request CommandLine::Parse() const {
    if (!m_arguments.empty() && m_arguments.front() == kProbeOption) return ParseProbe();
    return ParseCheck();
}

// --probe <name> <report file> <library> [<file> [<repeat> [undo]]]
Request CommandLine::ParseProbe() const {
    if (m_arguments.size() < 4 || m_arguments.size() > 7) return UsageError{L"--probe takes three to six arguments"};
    auto probe = ProbeNamed(m_arguments[1]);
    if (!probe) return UsageError{L"unknown probe \"" + m_arguments[1] + L"\""};
    ProbeRequest request{*probe, m_arguments[2], m_arguments[3], {}, 0, false};
    if (m_arguments.size() >= 5) request.filePath = m_arguments[4];
    if (m_arguments.size() == 7) {
        if (m_arguments[6] != L"undo") return UsageError{L"unknown probe flag \"" + m_arguments[6] + L"\""};
        request.undo = true;
    }
    if (m_arguments.size() >= 6) {
        auto repeat = ParseNumber(m_arguments[5], 1, CheckRequest::kMaxRepeat);
        if (!repeat) return UsageError{L"bad repeat count \"" + m_arguments[5] + L"\""};
        request.repeat = *repeat;
    }
    return request;
}

Request CommandLine::ParseCheck() const {
    CheckRequest request;
    bool haveLibrary = false;
    for (auto next = m_arguments.cbegin(); next != m_arguments.cend(); ++next) {
        const std::wstring& argument = *next;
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
    if (option != L"--timeout" && option != L"--repeat" && option != L"--only" && option != L"--junit" &&
        option != L"--json") {
        return UsageError{L"unknown option \"" + option + L"\""};
    }
    if (++next == m_arguments.cend()) {
        --next;
        if (option == L"--timeout") return UsageError{L"--timeout needs a number of seconds"};
        if (option == L"--repeat") return UsageError{L"--repeat needs a number of calls"};
        if (option == L"--only") return UsageError{L"--only needs the name of an entry point"};
        return UsageError{option + L" needs a file name (or - for standard output)"};
    }
    const std::wstring& value = *next;
    if (option == L"--timeout") {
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
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t comma = std::min(list.find(L',', start), list.size());
        std::wstring name = list.substr(start, comma - start);
        const brimlok::EntryPointInfo* entryPoint = EntryPointNamed(name);
        if (entryPoint == nullptr) return UnknownEntryPoint(name);
        if (!request.Selected(entryPoint->name) || request.only.empty()) request.only.push_back(entryPoint->name);
        start = comma + 1;
    }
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
        if (value > maximum) return std::nullopt;
    }
    if (value < minimum) return std::nullopt;
    return value;
}
