#include "CommandLine.h"

namespace {

constexpr wchar_t kProbeOption[] = L"--probe";
constexpr wchar_t kTimeoutOption[] = L"--timeout";

bool IsOption(const std::wstring& argument) { return argument.size() > 1 && argument[0] == L'-'; }

UsageError BadTimeout(const std::wstring& value) {
    return UsageError{L"--timeout takes a whole number of seconds from 1 to " +
                      std::to_wstring(CheckRequest::kMaxTimeoutSeconds) + L", not \"" + value + L"\""};
}

}  // namespace

CommandLine::CommandLine(std::vector<std::wstring> arguments) : m_arguments(std::move(arguments)) {}

Request CommandLine::Parse() const {
    if (!m_arguments.empty() && m_arguments.front() == kProbeOption) return ParseProbe();
    return ParseCheck();
}

// --probe <name> <report file> <library> [<file>]
Request CommandLine::ParseProbe() const {
    if (m_arguments.size() < 4 || m_arguments.size() > 5) return UsageError{L"--probe takes three or four arguments"};
    auto probe = ProbeNamed(m_arguments[1]);
    if (!probe) return UsageError{L"unknown probe \"" + m_arguments[1] + L"\""};
    ProbeRequest request{*probe, m_arguments[2], m_arguments[3], {}};
    if (m_arguments.size() == 5) request.filePath = m_arguments[4];
    return request;
}

Request CommandLine::ParseCheck() const {
    CheckRequest request;
    bool haveLibrary = false;
    for (auto next = m_arguments.begin(); next != m_arguments.end(); ++next) {
        const std::wstring& argument = *next;
        if (argument == L"--help" || argument == L"-h" || argument == L"/?") return HelpRequest{};
        if (argument == L"--destructive") {
            request.destructive = true;
        } else if (argument == kTimeoutOption) {
            if (++next == m_arguments.end()) return UsageError{L"--timeout needs a number of seconds"};
            std::optional<unsigned> seconds = ParseTimeout(*next);
            if (!seconds) return BadTimeout(*next);
            request.timeoutSeconds = *seconds;
        } else if (IsOption(argument)) {
            return UsageError{L"unknown option \"" + argument + L"\""};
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
    return request;
}

// Digits only: no sign, no fraction, no unit. Stopping past the maximum keeps
// any number of digits from overflowing.
std::optional<unsigned> CommandLine::ParseTimeout(const std::wstring& text) {
    if (text.empty()) return std::nullopt;
    unsigned seconds = 0;
    for (wchar_t digit : text) {
        if (digit < L'0' || digit > L'9') return std::nullopt;
        seconds = seconds * 10 + static_cast<unsigned>(digit - L'0');
        if (seconds > CheckRequest::kMaxTimeoutSeconds) return std::nullopt;
    }
    if (seconds == 0) return std::nullopt;
    return seconds;
}
