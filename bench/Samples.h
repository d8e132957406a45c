// The measurements of one figure over the rounds of a run.
#pragma once

#include <vector>

class Samples {
public:
    void Add(double value) { m_values.push_back(value); }
    bool Empty() const { return m_values.empty(); }
    double Median() const;
    double Min() const;
    double Max() const;
    // Each value v turned into scale / v (seconds into a rate): the median, min and max follow.
    Samples Reciprocal(double scale) const;

private:
    std::vector<double> m_values;
};
