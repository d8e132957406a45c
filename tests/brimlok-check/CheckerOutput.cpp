/*
 * Parses the checker's captured standard output, rescanning its lines on every query, with a
 * trailing carriage return stripped from each line. Problems and Reproducers share one scanning
 * routine over the block after the "Problems:" line. That block ends at the first line that is
 * neither two-space indented nor a reproducer. Row takes the first line that begins with the entry
 * point's name and two spaces.
 */
#include "CheckerOutput.h"

#include <sstream>

CheckerOutput::CheckerOutput(std::string text) : m_text(std::move(text)) {}

std::vector<std::string> CheckerOutput::Lines() const {
    std::vector<std::string> lines;
    std::istringstream stream(m_text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> CheckerOutput::Problems() const { return Section(false); }

std::vector<std::string> CheckerOutput::Reproducers() const { return Section(true); }

std::vector<std::string> CheckerOutput::Section(bool reproducers) const {
    const std::string reproduce = "      reproduce: ";
    std::vector<std::string> problems;
    bool inSection = false;
    for (const std::string& line : Lines()) {
        bool isReproducer = line.rfind(reproduce, 0) == 0;
        if (line == "Problems:") {
            inSection = true;
        } else if (inSection && isReproducer) {
            if (reproducers) problems.push_back(line.substr(reproduce.size()));
        } else if (inSection && line.rfind("  ", 0) == 0) {
            if (!reproducers) problems.push_back(line.substr(2));
        } else if (inSection) {
            break;
        }
    }
    return problems;
}

// Columns are set apart by two spaces or more; the text column is left out.
std::vector<std::string> CheckerOutput::Row(std::string_view entryPoint) const {
    for (const std::string& line : Lines()) {
        if (line.rfind(std::string(entryPoint) + "  ", 0) != 0) continue;
        std::vector<std::string> columns;
        std::size_t start = 0;
        // Four columns at most, so two spaces inside the text column add none; a trailing run of
        // spaces makes start npos and ends the loop.
        while (columns.size() < 4 && start < line.size()) {
            std::size_t gap = line.find("  ", start);
            columns.push_back(line.substr(start, gap - start));
            if (gap == std::string::npos) break;
            start = line.find_first_not_of(' ', gap);
        }
        return columns;
    }
    return {};
}
