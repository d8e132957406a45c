// What repeated calls of one entry point did to the process: the median
// duration, and the growth per call of each resource counter, with a finding
// for each that grows steadily.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class Counter { Handles, PrivateBytes, GdiObjects, UserObjects };
inline constexpr std::size_t kCounterCount = 4;

// One measured call: its duration and how much each counter changed across it
// (nothing where the system cannot count it).
struct RepeatSample {
    double microseconds = 0;
    std::array<std::optional<std::int64_t>, kCounterCount> change{};
};

struct CounterGrowth {
    bool measured = false;
    double perCall = 0;  // after the first call, which may fill caches once
    bool steady = false;
};

class ResourceGrowth {
public:
    // Fewer calls than this cannot tell a leak from a cache filled once.
    static constexpr std::size_t kMinimumCalls = 3;

    explicit ResourceGrowth(const std::vector<RepeatSample>& samples);

    std::size_t Calls() const { return m_calls; }
    double MedianMs() const { return m_medianMs; }
    const CounterGrowth& Of(Counter counter) const { return m_growth[static_cast<std::size_t>(counter)]; }
    std::vector<std::wstring> Findings() const;

    static std::wstring Name(Counter counter);
    static const char* Key(Counter counter);  // for the JSON report
    static std::wstring Amount(Counter counter, double perCall);

private:
    std::size_t m_calls = 0;
    double m_medianMs = 0;
    std::array<CounterGrowth, kCounterCount> m_growth{};
};
