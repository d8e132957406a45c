/*
 * Summary statistics over the stored values; each call copies or scans the whole vector.
 */
#include "Samples.h"

#include <algorithm>

double Samples::Median() const {
    std::vector<double> sorted = m_values;
    std::sort(sorted.begin(), sorted.end());
    std::size_t middle = sorted.size() / 2;
    // An even count averages the two middle values: {1,2,3,4} gives 2.5.
    return sorted.size() % 2 != 0 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

double Samples::Min() const { return *std::min_element(m_values.begin(), m_values.end()); }

double Samples::Max() const { return *std::max_element(m_values.begin(), m_values.end()); }

Samples Samples::Reciprocal(double scale) const {
    Samples result;
    // At scale 256, 0.5 s becomes 512 MiB/s.
    for (double value : m_values) result.Add(scale / value);
    return result;
}
