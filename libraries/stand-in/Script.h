// What each entry point does, call after call: the lines of a script file,
// used in order per entry point, the last one repeating.
#pragma once

#include "Step.h"
#include "library/EntryPoints.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Script {
public:
    // An empty script: every entry point behaves as "empty".
    Script() = default;
    // A missing file is an empty script too; an unreadable one is broken.
    static Script Load(const std::wstring& path);
    static Script Parse(std::string_view utf8);

    // The step for this call of the entry point, consuming it.
    Step Next(brimlok::EntryPoint entryPoint);

private:
    void ParseLine(std::string_view line, std::size_t number);
    void Break(std::size_t number, std::string_view reason, std::string_view line);

    std::array<std::vector<Step>, brimlok::kEntryPoints.size()> m_steps;
    std::array<std::size_t, brimlok::kEntryPoints.size()> m_used{};
    // Set by the first bad line: a mistyped script must not pass as "empty".
    std::optional<Step> m_broken;
};
