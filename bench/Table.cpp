/*
 * Prints the rows of several tables as one Markdown table, showing each row's value and peer as a
 * median with its min-max spread, and the ratio of the two medians.
 */
#include "Table.h"

#include <cstdio>

namespace {

std::string Figure(const Samples& samples, const std::string& unit) {
    char text[96];
    // A single sample, or samples that are all equal, print no range.
    if (samples.Min() == samples.Max())
        std::snprintf(text, sizeof(text), "%.1f %s", samples.Median(), unit.c_str());
    else
        std::snprintf(text, sizeof(text), "%.1f %s (%.1f-%.1f)", samples.Median(), unit.c_str(), samples.Min(),
                      samples.Max());
    return text;
}

}  // namespace

void Table::PrintAll(std::initializer_list<const Table*> tables) {
    std::printf("| figure | value (min-max) | peer | peer value (min-max) | ratio | target | met |\n");
    std::printf("|---|---:|---|---:|---:|---|---|\n");
    for (const Table* table : tables)
        for (const Row& row : table->m_rows) PrintRow(row);
    std::fflush(stdout);
}

void Table::PrintRow(const Row& row) {
    // Context rows (target "-") print "-" whatever met holds; every other row prints yes or NO.
    const char* met = row.target == "-" ? "-" : row.met ? "yes" : "NO";
    // The ratio divides value by peer: medians of 300 and 250 print 1.20x.
    std::printf("| %s | %s | %s | %s | %.2fx | %s | %s |\n", row.figure.c_str(), Figure(row.value, row.unit).c_str(),
                row.peerName.c_str(), Figure(row.peer, row.unit).c_str(), row.value.Median() / row.peer.Median(),
                row.target.c_str(), met);
}
