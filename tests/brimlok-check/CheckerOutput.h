// Reads brimlok-check's printed verdict the way a person does: the table's
// rows by entry point, and the lines of its "Problems:" section with the
// command line that reproduces each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CheckerOutput {
public:
    explicit CheckerOutput(std::string text);

    // "entry point: problem", one per line of the section; none when it is missing.
    std::vector<std::string> Problems() const;
    // The command line under each problem, in the same order.
    std::vector<std::string> Reproducers() const;
    // The row's columns (entry point, found, outcome, verdict); empty when there is no row.
    std::vector<std::string> Row(std::string_view entryPoint) const;
    const std::string& Text() const { return m_text; }

private:
    std::vector<std::string> Lines() const;
    std::vector<std::string> Section(bool reproducers) const;

    std::string m_text;
};
