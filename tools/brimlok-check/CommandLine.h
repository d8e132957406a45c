// The checker's arguments: `[--destructive] <path to Brimlok.dll>`, or the
// hidden `--probe` form it starts its own children with.
#pragma once

#include "ProbeChild.h"

#include <string>
#include <variant>
#include <vector>

struct CheckRequest {
    bool destructive = false;
    std::wstring libraryPath;
};

struct HelpRequest {};

struct UsageError {
    std::wstring message;
};

using Request = std::variant<CheckRequest, ProbeRequest, HelpRequest, UsageError>;

class CommandLine {
public:
    static constexpr wchar_t kUsage[] = L"usage: brimlok-check [--destructive] <path to Brimlok.dll>\n";

    explicit CommandLine(std::vector<std::wstring> arguments);

    Request Parse() const;

private:
    Request ParseProbe() const;
    Request ParseCheck() const;

    std::vector<std::wstring> m_arguments;
};
