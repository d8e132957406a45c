/*
 * Turns the samples of a repeat run into a median duration and, for each resource counter, a
 * growth per call and whether it is steady. The constructor computes everything once; Findings,
 * Name, Key and Amount only read and format the results. A counter is judged only when every
 * sample measured it, and only when there are at least kMinimumCalls samples.
 */
#include "ResourceGrowth.h"

#include <algorithm>
#include <cstdio>

namespace {

// Listed in the enum's order, because each counter's value doubles as its index into the sample
// and growth arrays.
constexpr std::array<Counter, kCounterCount> kCounters{Counter::Handles, Counter::PrivateBytes, Counter::GdiObjects,
                                                       Counter::UserObjects};

// Less than this per call is noise: a heap that grows by a page now and then (the reference
// library's file calls grow about 1 KiB a call that way under Wine), a handle cached once.
double Threshold(Counter counter) { return counter == Counter::PrivateBytes ? 4096.0 : 0.5; }

// Takes the vector by value because it sorts it; an even count averages the two middle values,
// e.g. 2, 4, 6, 8 gives 5, and no samples gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Steady: it grows per call by at least the threshold after the first call,
// and grows in both halves of the run, not once.
CounterGrowth GrowthOf(const std::vector<RepeatSample>& samples, std::size_t index, Counter counter) {
    // Running totals: changes of 5, 2, 2, 2 give 5, 7, 9, 11, so perCall is (11 - 5) / 3 = 2, and
    // with middle index 1 the totals rise from 5 to 7 to 11, which makes it steady.
    CounterGrowth growth;
    std::vector<std::int64_t> total;  // after each call
    std::int64_t sum = 0;
    for (const RepeatSample& sample : samples) {
        // One missing change leaves the counter unmeasured for the whole run.
        if (!sample.change[index]) return growth;
        sum += *sample.change[index];
        total.push_back(sum);
    }
    growth.measured = true;
    if (total.size() < ResourceGrowth::kMinimumCalls) return growth;
    std::size_t last = total.size() - 1;
    std::size_t middle = last / 2;
    // Dividing by last rather than by the sample count leaves the first call's one-off growth out.
    growth.perCall = static_cast<double>(total[last] - total[0]) / static_cast<double>(last);
    growth.steady = growth.perCall >= Threshold(counter) && total[middle] > total[0] && total[last] > total[middle];
    return growth;
}

}  // namespace

ResourceGrowth::ResourceGrowth(const std::vector<RepeatSample>& samples) : m_calls(samples.size()) {
    std::vector<double> milliseconds;
    for (const RepeatSample& sample : samples) milliseconds.push_back(sample.microseconds / 1000.0);
    m_medianMs = Median(milliseconds);
    for (Counter counter : kCounters) {
        auto index = static_cast<std::size_t>(counter);
        m_growth[index] = GrowthOf(samples, index, counter);
    }
}

std::vector<std::wstring> ResourceGrowth::Findings() const {
    std::vector<std::wstring> findings;
    for (Counter counter : kCounters) {
        const CounterGrowth& growth = Of(counter);
        if (!growth.steady) continue;
        findings.push_back(Name(counter) + L" grow steadily: " + Amount(counter, growth.perCall) + L" per call over " +
                           std::to_wstring(m_calls) + L" calls");
    }
    return findings;
}

std::wstring ResourceGrowth::Name(Counter counter) {
    switch (counter) {
        case Counter::Handles:
            return L"handles";
        case Counter::PrivateBytes:
            return L"private bytes";
        case Counter::GdiObjects:
            return L"GDI objects";
        case Counter::UserObjects:
            return L"USER objects";
    }
    return {};
}

const char* ResourceGrowth::Key(Counter counter) {
    switch (counter) {
        case Counter::Handles:
            return "handles";
        case Counter::PrivateBytes:
            return "privateBytes";
        case Counter::GdiObjects:
            return "gdiObjects";
        case Counter::UserObjects:
            return "userObjects";
    }
    return "";
}

std::wstring ResourceGrowth::Amount(Counter counter, double perCall) {
    wchar_t text[48];
    if (counter == Counter::PrivateBytes) {
        // Private bytes are shown in KiB, so 4096 bytes per call prints as 4.0 KiB.
        std::swprintf(text, 48, L"%.1f KiB", perCall / 1024.0);
    } else {
        std::swprintf(text, 48, L"%.1f", perCall);
    }
    return text;
}
