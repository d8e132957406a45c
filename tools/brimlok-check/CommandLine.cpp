#include "CommandLine.h"

namespace {

constexpr wchar_t kProbeOption[] = L"--probe";

bool IsOption(const std::wstring& argument) { return argument.size() > 1 && argument[0] == L'-'; }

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
    for (const std::wstring& argument : m_arguments) {
        if (argument == L"--help" || argument == L"-h" || argument == L"/?") return HelpRequest{};
        if (argument == L"--destructive") {
            request.destructive = true;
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
