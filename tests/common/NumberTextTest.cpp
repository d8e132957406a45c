#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct DecimalCase {
    unsigned long long value;
    const wchar_t* text;
};

TEST(NumberTextTest, DecimalHasEveryDigitAndNoPadding) {
    const DecimalCase cases[] = {
        {0, L"0"},       {7, L"7"},           {10, L"10"},
        {1024, L"1024"}, {102400, L"102400"}, {std::numeric_limits<unsigned long long>::max(), L"18446744073709551615"},
    };
    for (const DecimalCase& sample : cases) EXPECT_EQ(DecimalText(sample.value), sample.text) << sample.value;
}

struct HexCase {
    unsigned long long value;
    unsigned minimumDigits;
    const wchar_t* text;
};

TEST(NumberTextTest, HexIsUpperCaseAndPaddedToTheMinimumOnly) {
    const HexCase cases[] = {
        {0, 1, L"0"},
        {0, 8, L"00000000"},
        {0xC0000005, 8, L"C0000005"},
        {0x5, 8, L"00000005"},
        {0xBAD8, 16, L"000000000000BAD8"},
        {0x1a2b, 1, L"1A2B"},
        // Wider than the minimum: nothing is cut.
        {0x123456789, 4, L"123456789"},
        {std::numeric_limits<unsigned long long>::max(), 16, L"FFFFFFFFFFFFFFFF"},
    };
    for (const HexCase& sample : cases)
        EXPECT_EQ(HexText(sample.value, sample.minimumDigits), sample.text) << sample.value;
}

}  // namespace
