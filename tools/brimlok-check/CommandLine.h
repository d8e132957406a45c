// The checker's arguments (see kHelp), or the hidden `--probe` form it starts
// its own children with.
#pragma once

#include "ProbeChild.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct CheckRequest {
    static constexpr unsigned kDefaultTimeoutSeconds = 20;
    static constexpr unsigned kMaxTimeoutSeconds = 3600;
    static constexpr unsigned kDefaultRepeat = 8;
    static constexpr unsigned kMaxRepeat = 1000;

    bool destructive = false;
    bool contractOnly = false;  // no behaviour checks
    bool full = false;          // texts uncut
    // How long one call may take before it counts as hung.
    unsigned timeoutSeconds = kDefaultTimeoutSeconds;
    // How often each non-destructive entry point is called for its costs; 0: not at all.
    unsigned repeat = kDefaultRepeat;
    std::vector<std::string_view> only;  // entry points to check; empty: all seven
    std::wstring junitPath;              // "-" is standard output
    std::wstring jsonPath;
    std::wstring libraryPath;
    std::wstring workDir;  // where the checker makes its folder; empty: its own choice
    std::wstring input;    // only this case of the input matrix
    std::wstring section;  // only this section; empty: every one

    bool Selected(std::string_view entryPoint) const;
    // Whether a section runs: "contract", "inputs", "sequence", "behaviour" or "repeat".
    bool Runs(std::wstring_view name) const;
};

struct HelpRequest {};

struct UsageError {
    std::wstring message;
};

using Request = std::variant<CheckRequest, ProbeRequest, HelpRequest, UsageError>;

class CommandLine {
public:
    static constexpr wchar_t kUsage[] =
        L"usage: brimlok-check [options] <path to Brimlok.dll>   (brimlok-check --help lists the options)\n";
    static const wchar_t* Help();

    explicit CommandLine(std::vector<std::wstring> arguments);

    Request Parse() const;

private:
    using Position = std::vector<std::wstring>::const_iterator;
    struct Range {
        unsigned minimum;
        unsigned maximum;
        const wchar_t* unit;
    };

    Request ParseProbe() const;
    Request ParseCheck() const;
    std::optional<UsageError> ParseOption(Position& next, CheckRequest& request) const;
    std::optional<UsageError> ParseOnly(Position& next, CheckRequest& request) const;
    static std::optional<UsageError> NumberOption(const std::wstring& option, const std::wstring& value,
                                                  const Range& range, unsigned& into);
    static std::optional<unsigned> ParseNumber(const std::wstring& text, unsigned minimum, unsigned maximum);
    static std::optional<UsageError> ProbeWord(const std::wstring& word, ProbeRequest& request);
    std::optional<UsageError> ParseText(const std::wstring& option, const std::wstring& value,
                                        CheckRequest& request) const;

    std::vector<std::wstring> m_arguments;
};
