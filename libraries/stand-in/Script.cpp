/*
 * Turns a script's text into lists of steps, one list per entry point, and hands them out one call
 * at a time. Parse strips a UTF-8 byte order mark and splits the text into lines. ParseLine reads
 * each line as an entry point name, then an action name that must suit that entry point's buffer,
 * then an optional count or text, and appends the resulting step to that entry point's list. The
 * first bad line turns the whole script into one Broken step, which Next returns for every call.
 * Otherwise Next walks each list in order and repeats its last step.
 */
#include "Script.h"

#include "Leaks.h"
#include "Mischief.h"
#include "common/Files.h"
#include "common/Utf8.h"

#include <charconv>
#include <cstdint>

namespace {

// What may follow the action name: nothing, free text up to the line's end, or a decimal count.
enum class Argument { None, Text, Count };

struct ActionSyntax {
    std::string_view name;
    Action action;
    Argument argument;
    // In kActions, the buffer kind the entry point must have; in kAnyBufferActions it is None and
    // is never compared.
    brimlok::BufferKind buffer;
};

// These suit every entry point, whatever buffer it is handed.
constexpr ActionSyntax kAnyBufferActions[] = {
    {"empty", Action::Empty, Argument::None, brimlok::BufferKind::None},
    {"crash", Action::Crash, Argument::None, brimlok::BufferKind::None},
    {"hang", Action::Hang, Argument::None, brimlok::BufferKind::None},
    {"crash-read", Action::CrashRead, Argument::None, brimlok::BufferKind::None},
    {"crash-write", Action::CrashWrite, Argument::None, brimlok::BufferKind::None},
    {"overflow-stack", Action::OverflowStack, Argument::None, brimlok::BufferKind::None},
    {"throw", Action::Throw, Argument::None, brimlok::BufferKind::None},
    {"breakpoint", Action::Breakpoint, Argument::None, brimlok::BufferKind::None},
    {"divide-by-zero", Action::DivideByZero, Argument::None, brimlok::BufferKind::None},
    {"raise-heap-corruption", Action::RaiseHeapCorruption, Argument::None, brimlok::BufferKind::None},
    {"leak", Action::Leak, Argument::Text, brimlok::BufferKind::None},
    {"heap-overrun-freed", Action::HeapOverrunFreed, Argument::Count, brimlok::BufferKind::None},
    {"heap-overrun-kept", Action::HeapOverrunKept, Argument::Count, brimlok::BufferKind::None},
    {"message-box", Action::OwnBox, Argument::Text, brimlok::BufferKind::None},
    {"leave", Action::Leave, Argument::Text, brimlok::BufferKind::None},
    {"crash-on-thread", Action::CrashOnThread, Argument::None, brimlok::BufferKind::None},
    {"crash-in-window-procedure", Action::CrashInWindowProcedure, Argument::None, brimlok::BufferKind::None},
};

// These only suit entry points with their kind of buffer.
constexpr ActionSyntax kActions[] = {
    {"untouched", Action::Untouched, Argument::None, brimlok::BufferKind::ErrorText},
    {"fail", Action::Fail, Argument::Text, brimlok::BufferKind::ErrorText},
    {"unterminated", Action::Unterminated, Argument::Text, brimlok::BufferKind::ErrorText},
    {"fill", Action::Fill, Argument::Count, brimlok::BufferKind::ErrorText},
    {"overrun", Action::Overrun, Argument::Count, brimlok::BufferKind::ErrorText},
    {"overrun", Action::Overrun, Argument::Count, brimlok::BufferKind::RootPathList},
    {"underrun", Action::Underrun, Argument::Count, brimlok::BufferKind::ErrorText},
    {"underrun", Action::Underrun, Argument::Count, brimlok::BufferKind::RootPathList},
    {"file", Action::File, Argument::Text, brimlok::BufferKind::RootPathList},
    {"mkdir", Action::Mkdir, Argument::Text, brimlok::BufferKind::None},
    {"quit-fail", Action::QuitFail, Argument::Text, brimlok::BufferKind::ErrorText},
    {"report-state", Action::ReportState, Argument::None, brimlok::BufferKind::ErrorText},
};

// The buffer an action works on: a file command's error text is one like any other.
brimlok::BufferKind BufferOf(brimlok::BufferKind kind) {
    // Every kind for which HasErrorText holds maps to ErrorText, so one kActions row serves all
    // those entry points.
    return brimlok::HasErrorText(kind) ? brimlok::BufferKind::ErrorText : kind;
}

// The any-buffer table is searched first and matched on the name alone. kActions needs both the
// name and the buffer, so "overrun" finds its ErrorText row or its RootPathList row from the entry
// point's kind.
const ActionSyntax* FindAction(std::string_view name, brimlok::BufferKind kind) {
    brimlok::BufferKind buffer = BufferOf(kind);
    for (const ActionSyntax& syntax : kAnyBufferActions) {
        if (syntax.name == name) return &syntax;
    }
    for (const ActionSyntax& syntax : kActions) {
        if (syntax.name == name && syntax.buffer == buffer) return &syntax;
    }
    return nullptr;
}

// The word up to the next space; the rest keeps what follows that one space.
std::string_view TakeWord(std::string_view& rest, bool& hadSeparator) {
    // Only the first space ends the word, so any further spaces stay at the front of rest.
    std::size_t end = rest.find(' ');
    hadSeparator = end != std::string_view::npos;
    std::string_view word = rest.substr(0, end);
    // With no space, rest becomes empty and hadSeparator is false, which ParseLine reads as no
    // argument.
    rest = hadSeparator ? rest.substr(end + 1) : std::string_view();
    return word;
}

std::string_view SkipSpaces(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::optional<std::size_t> ParseCount(std::string_view text) {
    std::size_t count = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // A sign, leading spaces, trailing text, or a value too large for size_t all give nullopt.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return count;
}

}  // namespace

Script Script::Load(const std::wstring& path) {
    // An empty path, as when the variable is unset, gives the empty script.
    if (path.empty()) return Script();
    DWORD error = 0;
    // SIZE_MAX means no limit, so the file is read to its end.
    std::optional<std::string> bytes = ReadFileBytes(path, SIZE_MAX, error);
    if (bytes) return Parse(*bytes);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Script();
    Script script;
    script.Break(0, "cannot read the file, error " + std::to_string(error), ToUtf8(path));
    return script;
}

Script Script::Parse(std::string_view utf8) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Without this, a leading UTF-8 byte order mark would be read as part of the first entry
    // point's name.
    if (utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark) utf8.remove_prefix(kByteOrderMark.size());
    Script script;
    std::size_t number = 0;
    // Parsing stops at the first broken line, so m_broken names that line and no later one.
    while (!utf8.empty() && !script.m_broken) {
        std::size_t end = utf8.find('\n');
        std::string_view line = utf8.substr(0, end);
        utf8 = end == std::string_view::npos ? std::string_view() : utf8.substr(end + 1);
        // Lines may end in CRLF or in LF; the carriage return is dropped before the line is
        // parsed.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        script.ParseLine(line, ++number);
    }
    return script;
}

void Script::ParseLine(std::string_view line, std::size_t number) {
    std::string_view rest = SkipSpaces(line);
    // Blank lines, and lines whose first non-space character is #, are skipped; a # after other
    // text is not a comment.
    if (rest.empty() || rest.front() == '#') return;
    bool hasArgument = false;
    const brimlok::EntryPointInfo* entryPoint = brimlok::FindEntryPoint(TakeWord(rest, hasArgument));
    if (entryPoint == nullptr) return Break(number, "unknown entry point", line);
    // Extra spaces are allowed between the entry point and the action. Spaces between the action
    // and its argument are not skipped, so they stay in a text and make a count fail.
    rest = SkipSpaces(rest);
    const ActionSyntax* syntax = FindAction(TakeWord(rest, hasArgument), entryPoint->kind);
    if (syntax == nullptr) return Break(number, "unknown action for this entry point", line);
    // The separator flag now comes from the action word. Plain "fail", which needs text, breaks as
    // needing an argument, and "empty x" breaks as taking none. "fail " with a trailing space
    // passes this test but is caught below as an empty argument.
    if ((syntax->argument == Argument::None) == hasArgument) {
        return Break(number, hasArgument ? "this action takes no argument" : "this action needs an argument", line);
    }
    Step step{syntax->action, {}, 0};
    if (syntax->argument == Argument::Count) {
        std::optional<std::size_t> count = ParseCount(rest);
        if (!count) return Break(number, "the count is not a number", line);
        step.count = *count;
    } else if (syntax->argument == Argument::Text) {
        std::optional<std::wstring> text = FromUtf8(rest);
        if (!text) return Break(number, "the argument is not UTF-8", line);
        if (text->empty()) return Break(number, "the argument is empty", line);
        // The leak and leave kinds are checked here, so a misspelt kind breaks the script at load
        // instead of reaching a call.
        if (syntax->action == Action::Leak && !IsLeakKind(*text)) {
            return Break(number, "leak takes handle, memory, gdi or user", line);
        }
        if (syntax->action == Action::Leave && !IsDepartureKind(*text)) {
            return Break(number, "leave takes direction-flag, mxcsr, x87, stack, rbx or unload", line);
        }
        step.text = std::move(*text);
    }
    // The entry point's enum value indexes m_steps, which holds one list for each entry in
    // kEntryPoints.
    m_steps[static_cast<std::size_t>(entryPoint->entryPoint)].push_back(std::move(step));
}

void Script::Break(std::size_t number, std::string_view reason, std::string_view line) {
    std::string where = "BrimlokStandIn script line " + std::to_string(number) + ": ";
    std::wstring text = FromUtf8(where + std::string(reason) + ": ").value_or(L"");
    // The offending line may itself be the bad UTF-8.
    text += FromUtf8(line).value_or(L"(not UTF-8)");
    // Setting m_broken ends Parse's loop and makes every later Next return this step, whatever the
    // entry point.
    m_broken = Step{Action::Broken, std::move(text), 0};
}

Step Script::Next(brimlok::EntryPoint entryPoint) {
    // A broken script answers every entry point with its Broken step and never advances.
    if (m_broken) return *m_broken;
    auto index = static_cast<std::size_t>(entryPoint);
    const std::vector<Step>& steps = m_steps[index];
    // An entry point with no lines gets a default Step, whose action is Empty.
    if (steps.empty()) return Step{};
    std::size_t used = m_used[index];
    // The index stops at the last step, which then repeats: with steps A and B, the calls get A,
    // B, B, B.
    if (used + 1 < steps.size()) m_used[index] = used + 1;
    return steps[used];
}
