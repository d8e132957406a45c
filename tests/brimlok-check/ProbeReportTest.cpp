// The child's durations read back: the form it writes, and text it never writes.
#include "tools/brimlok-check/ProbeReport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct DurationCase {
    const char* text;
    std::optional<double> microseconds;
};

TEST(ProbeReportTest, DurationIsReadAsWrittenAndAnythingElseIsUnknown) {
    const DurationCase cases[] = {
        {"0.0", 0.0},
        {"12.5", 12.5},
        {"1234.5", 1234.5},
        {"7", 7.0},
        {"0.05", 0.05},
        {"86400000000.9", 86400000000.9},
        {"", std::nullopt},
        {"12.", std::nullopt},
        {".5", std::nullopt},
        {"-1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12.5 ms", std::nullopt},
    };
    for (const DurationCase& sample : cases) {
        ProbeReport report = ProbeReport::Parse(std::string("duration ") + sample.text + "\n");
        ASSERT_EQ(report.microseconds.has_value(), sample.microseconds.has_value()) << sample.text;
        if (sample.microseconds) {
            EXPECT_DOUBLE_EQ(*report.microseconds, *sample.microseconds) << sample.text;
        }
    }
}

TEST(ProbeReportTest, RepeatedCallsKeepTheirDurationsAndCounters) {
    ProbeReport report = ProbeReport::Parse("repeat 250.5 0 4096 - -\nrepeat 3.0 1 0 - -\nrepeat x 1 1 - -\n");
    ASSERT_EQ(report.repeats.size(), 2u);
    EXPECT_DOUBLE_EQ(report.repeats[0].microseconds, 250.5);
    EXPECT_EQ(report.repeats[0].change[1], 4096);
    EXPECT_FALSE(report.repeats[0].change[2].has_value());
    EXPECT_DOUBLE_EQ(report.repeats[1].microseconds, 3.0);
    EXPECT_EQ(report.repeats[1].change[0], 1);
}

}  // namespace
