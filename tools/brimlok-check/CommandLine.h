// The checker's arguments: `[--destructive] [--timeout <seconds>] <path to
// Brimlok.dll>`, or the hidden `--probe` form it starts its own children with.
#pragma once

#include "ProbeChild.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

struct CheckRequest {
    static constexpr unsigned kDefaultTimeoutSeconds = 20;
    static constexpr unsigned kMaxTimeoutSeconds = 3600;

    bool destructive = false;
    // How long one call may take before it counts as hung.
    unsigned timeoutSeconds = kDefaultTimeoutSeconds;
    std::wstring libraryPath;
};

struct HelpRequest {};

struct UsageError {
    std::wstring message;
};

using Request = std::variant<CheckRequest, ProbeRequest, HelpRequest, UsageError>;

class CommandLine {
public:
    static constexpr wchar_t kUsage[] =
        L"usage: brimlok-check [--destructive] [--timeout <seconds>] <path to Brimlok.dll>\n";

    explicit CommandLine(std::vector<std::wstring> arguments);

    Request Parse() const;

private:
    Request ParseProbe() const;
    Request ParseCheck() const;
    static std::optional<unsigned> ParseTimeout(const std::wstring& text);

    std::vector<std::wstring> m_arguments;
};
