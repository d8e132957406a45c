// The checker's own arguments, parsed in-process: the forms and the range of
// the timeout, next to the other options.
#include "tools/brimlok-check/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace {

// One row of the timeout table: the generated test's name, the checker's arguments, and the
// seconds the parse must yield.
struct TimeoutCase {
    const char* name;
    std::vector<std::wstring> arguments;
    std::optional<unsigned> seconds;  // none: a usage error
};

// Lets gtest print a failing row by its name rather than dumping the struct's bytes.
void PrintTo(const TimeoutCase& value, std::ostream* out) { *out << value.name; }

class BrimlokCheckCommandLine : public testing::TestWithParam<TimeoutCase> {};

TEST_P(BrimlokCheckCommandLine, TimeoutIsAWholeNumberOfSecondsFromOneTo3600) {
    const TimeoutCase& testCase = GetParam();
    Request request = CommandLine(testCase.arguments).Parse();
    // An empty seconds means the arguments must be refused, with a UsageError whose message names
    // the option.
    if (!testCase.seconds) {
        const auto* error = std::get_if<UsageError>(&request);
        ASSERT_NE(error, nullptr) << "accepted";
        // rfind starting at position 0 can only match there, so this is a starts-with test on the
        // message.
        EXPECT_EQ(error->message.rfind(L"--timeout ", 0), 0u);
        return;
    }
    // Every accepted row must produce a CheckRequest, not some other alternative of the Request
    // variant.
    const auto* check = std::get_if<CheckRequest>(&request);
    ASSERT_NE(check, nullptr) << "not a check request";
    EXPECT_EQ(check->timeoutSeconds, *testCase.seconds);
    // The library path must come through unchanged wherever the option stands, as in
    // "AfterTheLibrary" where it comes first.
    EXPECT_EQ(check->libraryPath, L"Brimlok.dll");
}

// Without the option the timeout is 20; "00030" reads as 30; 4294967316 is 2^32 + 20, so a parser
// that wrapped in 32 bits would take it for the default 20, and refusing it shows the overflow is
// caught. "OptionInItsPlace" shows the value slot is not given to a following option.
INSTANTIATE_TEST_SUITE_P(
    Timeout, BrimlokCheckCommandLine,
    testing::Values(TimeoutCase{"Default", {L"Brimlok.dll"}, 20},
                    TimeoutCase{"Minimum", {L"--timeout", L"1", L"Brimlok.dll"}, 1},
                    TimeoutCase{"Maximum", {L"--timeout", L"3600", L"Brimlok.dll"}, 3600},
                    TimeoutCase{"LeadingZeros", {L"--timeout", L"00030", L"Brimlok.dll"}, 30},
                    TimeoutCase{"AfterTheLibrary", {L"Brimlok.dll", L"--timeout", L"5"}, 5},
                    TimeoutCase{"BesideDestructive", {L"--destructive", L"--timeout", L"7", L"Brimlok.dll"}, 7},
                    TimeoutCase{"Zero", {L"--timeout", L"0", L"Brimlok.dll"}, std::nullopt},
                    TimeoutCase{"AboveMaximum", {L"--timeout", L"3601", L"Brimlok.dll"}, std::nullopt},
                    TimeoutCase{"BeyondAnyInteger", {L"--timeout", L"4294967316", L"Brimlok.dll"}, std::nullopt},
                    TimeoutCase{"Negative", {L"--timeout", L"-5", L"Brimlok.dll"}, std::nullopt},
                    TimeoutCase{"Fraction", {L"--timeout", L"2.5", L"Brimlok.dll"}, std::nullopt},
                    TimeoutCase{"WithUnit", {L"--timeout", L"2s", L"Brimlok.dll"}, std::nullopt},
                    TimeoutCase{"Empty", {L"--timeout", L"", L"Brimlok.dll"}, std::nullopt},
                    TimeoutCase{"Missing", {L"Brimlok.dll", L"--timeout"}, std::nullopt},
                    TimeoutCase{"OptionInItsPlace", {L"--timeout", L"--destructive", L"Brimlok.dll"}, std::nullopt}),
    [](const testing::TestParamInfo<TimeoutCase>& testCase) { return std::string(testCase.param.name); });

// One row of the repeat and only table; repeat and only are compared only in accepted rows and are
// placeholders in refused ones.
struct OptionCase {
    const char* name;
    std::vector<std::wstring> arguments;
    unsigned repeat;                // when accepted
    std::vector<std::string> only;  // when accepted
    // The expected message is matched as a prefix, so a row names just the start of the wording.
    std::wstring error;             // the start of the usage error; empty: accepted
};

void PrintTo(const OptionCase& value, std::ostream* out) { *out << value.name; }

class BrimlokCheckOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(BrimlokCheckOptions, RepeatAndOnlyAreParsedOrRefused) {
    const OptionCase& testCase = GetParam();
    Request request = CommandLine(testCase.arguments).Parse();
    if (!testCase.error.empty()) {
        const auto* error = std::get_if<UsageError>(&request);
        ASSERT_NE(error, nullptr) << "accepted";
        // The wide message is narrowed one character at a time, enough to show an ASCII message
        // when the match fails.
        EXPECT_EQ(error->message.rfind(testCase.error, 0), 0u)
            << std::string(error->message.begin(), error->message.end());
        return;
    }
    const auto* check = std::get_if<CheckRequest>(&request);
    ASSERT_NE(check, nullptr) << "not a check request";
    EXPECT_EQ(check->repeat, testCase.repeat);
    // The parsed names are copied into a vector of std::string so they compare with the expected
    // list; the comparison counts order and duplicates.
    std::vector<std::string> only(check->only.begin(), check->only.end());
    EXPECT_EQ(only, testCase.only);
    EXPECT_EQ(check->libraryPath, L"Brimlok.dll");
}

// Repeat accepts 0 through 1000; the accepted --only rows pass no --repeat yet expect 8, so they
// hold only while kDefaultRepeat is 8. Names are matched with their case, a trailing comma leaves
// an empty name that is refused, a repeated name is kept once, and two reports both sent to "-"
// are refused.
INSTANTIATE_TEST_SUITE_P(
    Options, BrimlokCheckOptions,
    testing::Values(
        OptionCase{"DefaultRepeat", {L"Brimlok.dll"}, CheckRequest::kDefaultRepeat, {}, L""},
        OptionCase{"RepeatOff", {L"--repeat", L"0", L"Brimlok.dll"}, 0, {}, L""},
        OptionCase{"RepeatMaximum", {L"--repeat", L"1000", L"Brimlok.dll"}, 1000, {}, L""},
        OptionCase{"RepeatAboveMaximum", {L"--repeat", L"1001", L"Brimlok.dll"}, 0, {}, L"--repeat takes"},
        OptionCase{"RepeatMissing", {L"Brimlok.dll", L"--repeat"}, 0, {}, L"--repeat needs"},
        OptionCase{"OnlyOne", {L"--only", L"Brimlok_EncFile", L"Brimlok.dll"}, 8, {"Brimlok_EncFile"}, L""},
        OptionCase{"OnlyCommaList",
                   {L"--only", L"Brimlok_DecFile,Brimlok_EncFile", L"Brimlok.dll"},
                   8,
                   {"Brimlok_DecFile", "Brimlok_EncFile"},
                   L""},
        // Names right after the option belong to it; the library still follows.
        OptionCase{"OnlyNamesAfterIt",
                   {L"--only", L"Brimlok_EncFile", L"Brimlok_GetRootPathList", L"Brimlok.dll"},
                   8,
                   {"Brimlok_EncFile", "Brimlok_GetRootPathList"},
                   L""},
        OptionCase{"OnlyTwiceTheSame",
                   {L"--only", L"Brimlok_EncFile", L"--only", L"Brimlok_EncFile", L"Brimlok.dll"},
                   8,
                   {"Brimlok_EncFile"},
                   L""},
        OptionCase{"OnlyWrongCase", {L"--only", L"Brimlok_Deletesafebox", L"Brimlok.dll"}, 0, {}, L"--only: no entry"},
        OptionCase{"OnlyEmptyInList", {L"--only", L"Brimlok_EncFile,", L"Brimlok.dll"}, 0, {}, L"--only: no entry"},
        OptionCase{"BothReportsToOutput",
                   {L"--json", L"-", L"--junit", L"-", L"Brimlok.dll"},
                   0,
                   {},
                   L"only one report can go"},
        OptionCase{"ReportWithoutFile", {L"Brimlok.dll", L"--junit"}, 0, {}, L"--junit needs a file name"}),
    [](const testing::TestParamInfo<OptionCase>& testCase) { return std::string(testCase.param.name); });

}  // namespace
