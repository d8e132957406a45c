// The benchmark's table: each figure beside a peer measured in the same run,
// medians with the min-max spread of the rounds, the ratio of the medians.
#pragma once

#include "Samples.h"

#include <initializer_list>
#include <string>
#include <vector>

class Table {
public:
    // A target of "-" is context only; met says whether the figure meets it.
    struct Row {
        std::string figure;
        Samples value;
        std::string peerName;
        Samples peer;
        std::string unit;
        std::string target;
        bool met;
    };

    void Add(Row row) { m_rows.push_back(std::move(row)); }
    // Several tables as one: one heading, then each table's rows in turn.
    static void PrintAll(std::initializer_list<const Table*> tables);

private:
    static void PrintRow(const Row& row);

    std::vector<Row> m_rows;
};
