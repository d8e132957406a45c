// The child's durations read back: the form it writes, and text it never writes.
#include "tools/brimlok-check/CallAssessment.h"
#include "tools/brimlok-check/ProbeReport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// One duration text and the microseconds it must read as, or none where it must be unknown.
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
    // Each sample is wrapped as a single "duration" line, the form the child writes.
    for (const DurationCase& sample : cases) {
        ProbeReport report = ProbeReport::Parse(std::string("duration ") + sample.text + "\n");
        // Whether a value was read is checked first, so a refused text never reaches the
        // dereference below.
        ASSERT_EQ(report.microseconds.has_value(), sample.microseconds.has_value()) << sample.text;
        if (sample.microseconds) {
            EXPECT_DOUBLE_EQ(*report.microseconds, *sample.microseconds) << sample.text;
        }
    }
}

TEST(ProbeReportTest, RepeatedCallsKeepTheirDurationsAndCounters) {
    // The third line's duration "x" cannot be read, and the whole line is dropped rather than kept
    // with an unknown duration, so two repeats remain.
    ProbeReport report = ProbeReport::Parse("repeat 250.5 0 4096 - -\nrepeat 3.0 1 0 - -\nrepeat x 1 1 - -\n");
    ASSERT_EQ(report.repeats.size(), 2u);
    EXPECT_DOUBLE_EQ(report.repeats[0].microseconds, 250.5);
    EXPECT_EQ(report.repeats[0].change[1], 4096);
    // A "-" counter reads as no value, not as zero.
    EXPECT_FALSE(report.repeats[0].change[2].has_value());
    EXPECT_DOUBLE_EQ(report.repeats[1].microseconds, 3.0);
    EXPECT_EQ(report.repeats[1].change[0], 1);
}

}  // namespace

namespace {

// A child's report of several calls: each announced call keeps its own buffer,
// and only the last, which never returned, answers for the crash.
TEST(ProbeReportTest, EachAnnouncedCallKeepsItsOwnRecordAndOnlyTheLastTheCrash) {
    ProbeOutcome outcome;
    outcome.exitCode = 0xC0000005;
    // Read as hexadecimal, the crash address 0x20810 lies 0x810, 2064 bytes, past the second
    // call's buffer at 0x20000, which is 16 bytes beyond its 2048, the figure in the expected
    // breach.
    outcome.report = ProbeReport::Parse(
        "phase load\ncall encrypt 1 size-17\nlayout 10000 2048\nphase call\nreturned\nbuffer 41\n"
        "call decrypt 1 size-17\nlayout 20000 2048\nphase call\ncrash c0000005 1 20810\ncrash-at Brimlok.dll+0x10\n");
    const std::vector<CallRecord>& calls = outcome.report.calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].probe, "encrypt");
    EXPECT_EQ(calls[1].input, L"size-17");
    EXPECT_TRUE(calls[0].returned);
    // The line "buffer 41" is shorter than the layout's 2048 bytes, and the missing tail is filled
    // back in.
    EXPECT_EQ(calls[0].buffer.size(), 2048u) << "the zeros the child left out come back";
    EXPECT_FALSE(outcome.report.returned) << "the report's own fields tell of the last call";

    // The capacity text is only quoted in a breach; the call index picks which record is judged.
    CallAssessment first(outcome, 0, L"1024 characters");
    EXPECT_TRUE(first.Returned());
    EXPECT_TRUE(first.Breaches().empty());
    CallAssessment second(outcome, 1, L"1024 characters");
    EXPECT_FALSE(second.Returned());
    ASSERT_EQ(second.Breaches().size(), 1u);
    // The first call returned, so the crash and its location are charged to the second alone.
    EXPECT_EQ(second.Breaches()[0],
              L"wrote past the capacity of 1024 characters (writing 16 bytes past the end, in the inaccessible region "
              L"right after the buffer) at Brimlok.dll+0x10");
}

}  // namespace
