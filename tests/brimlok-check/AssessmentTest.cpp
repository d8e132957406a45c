// The checker's reading of the buffers a library hands back, in-process: the
// cases a stand-in cannot script, and the edges where an off-by-one would hide.
#include "tools/brimlok-check/ErrorTextAssessment.h"
#include "tools/brimlok-check/Probe.h"
#include "tools/brimlok-check/RootPathListAssessment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Each case of a table is named after its row.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& testCase) {
    // Google Test accepts only letters, digits and underscores in these names, so every row's name
    // is written that way.
    return testCase.param.name;
}

// The same count as brimlok::kErrorTextCapacity, so the edge cases below sit at the real buffer's
// last character.
constexpr std::size_t kCapacity = 1024;

std::vector<std::uint8_t> ErrorTextBuffer(const std::wstring& characters) {
    // The assessment reads raw bytes, kCapacity wide characters of them; characters must be at
    // most kCapacity long, since memcpy copies all of them.
    std::vector<std::uint8_t> buffer(kCapacity * sizeof(wchar_t), 0);
    std::memcpy(buffer.data(), characters.data(), characters.size() * sizeof(wchar_t));
    return buffer;
}

// What the library left over the caller's leftover text: its own, shorter, text.
std::wstring OverLeftover(const std::wstring& written) {
    std::wstring characters(kLeftoverText);
    // replace keeps the leftover's length: with written L"no\0", its first three characters become
    // n, o and a terminator, and the leftover's remaining characters stay behind them.
    characters.replace(0, written.size(), written);
    return characters;
}

struct ErrorTextCase {
    const char* name;
    std::wstring characters;  // from the buffer's start; the rest is zero
    // How many characters the caller itself wrote before the call; nonzero characters within them
    // are not blamed on the library.
    std::size_t callerText;
    bool terminated;
    std::size_t textLength;
    // Index of the first nonzero character after the terminator and outside the caller's text: 4
    // for "ab\0\0z"; nothing when there is none.
    std::optional<std::size_t> afterTerminator;
};

// Failure messages show the row's name rather than Google Test's byte dump of the struct.
void PrintTo(const ErrorTextCase& value, std::ostream* out) { *out << value.name; }

class ErrorTextAssessmentTest : public testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorTextAssessmentTest, FindsTheTerminatorAndWhatLiesAfterIt) {
    const ErrorTextCase& param = GetParam();
    ErrorTextAssessment assessment(ErrorTextBuffer(param.characters), param.callerText);
    EXPECT_EQ(assessment.Capacity(), kCapacity);
    EXPECT_EQ(assessment.Terminated(), param.terminated);
    EXPECT_EQ(assessment.Text().size(), param.textLength);
    EXPECT_EQ(assessment.WrittenAfterTerminator(), param.afterTerminator);
    // One breach for a missing terminator and one for a write after it: NoTerminator expects 1,
    // WrittenAfterTheTerminator 1, Success 0.
    std::size_t breaches = (param.terminated ? 0 : 1) + (param.afterTerminator ? 1 : 0);
    EXPECT_EQ(assessment.Breaches().size(), breaches);
}

// Refusal's text is 10 characters long. TerminatorInTheLastCharacter puts 1023 characters before
// the zero at index 1023, while NoTerminator fills all 1024, so its text spans the whole capacity.
// In WrittenAfterTheLeftover the z sits one past the leftover's length, behind a zero.
INSTANTIATE_TEST_SUITE_P(
    Buffers, ErrorTextAssessmentTest,
    testing::Values(ErrorTextCase{"Success", L"", 0, true, 0, std::nullopt},
                    ErrorTextCase{"Refusal", L"加密失败：文件不存在", 0, true, 10, std::nullopt},
                    ErrorTextCase{"TerminatorInTheLastCharacter", std::wstring(kCapacity - 1, L'x'), 0, true,
                                  kCapacity - 1, std::nullopt},
                    ErrorTextCase{"NoTerminator", std::wstring(kCapacity, L'x'), 0, false, kCapacity, std::nullopt},
                    ErrorTextCase{"WrittenAfterTheTerminator", std::wstring(L"ab\0\0z", 5), 0, true, 2, 4},
                    ErrorTextCase{"WrittenInTheLastCharacter", L"ab" + std::wstring(kCapacity - 3, L'\0') + L"z", 0,
                                  true, 2, kCapacity - 1},
                    // The tail of a leftover the caller passed in is the caller's, not the library's.
                    ErrorTextCase{"LeftoverTailIsTheCallers", OverLeftover(std::wstring(L"no\0", 3)),
                                  kLeftoverText.size(), true, 2, std::nullopt},
                    ErrorTextCase{"WrittenAfterTheLeftover",
                                  OverLeftover(std::wstring(L"no\0", 3)) + std::wstring(L"\0z", 2),
                                  kLeftoverText.size(), true, 2, kLeftoverText.size() + 1}),
    CaseName<ErrorTextCase>);

struct RootPathListCase {
    const char* name;
    std::string bytes;  // from the buffer's start; the rest is zero
    std::size_t capacity;
    UINT codePage;
    bool terminated;
    bool valid;
};

void PrintTo(const RootPathListCase& value, std::ostream* out) { *out << value.name; }

class RootPathListAssessmentTest : public testing::TestWithParam<RootPathListCase> {};

TEST_P(RootPathListAssessmentTest, ChecksTerminatorAndCodePage) {
    const RootPathListCase& param = GetParam();
    // A buffer of capacity zero bytes with the case's bytes first; no row's bytes exceed its
    // capacity.
    std::vector<std::uint8_t> buffer(param.capacity, 0);
    std::memcpy(buffer.data(), param.bytes.data(), param.bytes.size());
    RootPathListAssessment assessment(buffer, param.codePage);
    EXPECT_EQ(assessment.Terminated(), param.terminated);
    EXPECT_EQ(assessment.Valid(), param.valid);
    EXPECT_EQ(assessment.Breaches().size(), (param.terminated ? 0u : 1u) + (param.valid ? 0u : 1u));
}

// The code page is passed in rather than taken from the process, so these rows run under any ANSI
// code page. TerminatorInTheLastByte leaves only byte 63 zero and still counts as terminated.
INSTANTIATE_TEST_SUITE_P(
    Buffers, RootPathListAssessmentTest,
    testing::Values(RootPathListCase{"Empty", "", 64, 936, true, true},
                    RootPathListCase{"TwoPaths", "C:\\Area\r\nD:\\Link", 64, 936, true, true},
                    RootPathListCase{"ChineseInGbk", "C:\\\xbc\xd3\xc3\xdc\xc7\xf8", 64, 936, true, true},
                    RootPathListCase{"LeadByteWithoutTrail", "C:\\\x81\x20", 64, 936, true, false},
                    RootPathListCase{"ByteOutsideGbk", "C:\\\xff", 64, 936, true, false},
                    RootPathListCase{"OverlongUtf8", "C:\\\xc0\xaf", 64, CP_UTF8, true, false},
                    RootPathListCase{"TerminatorInTheLastByte", std::string(63, 'a'), 64, 936, true, true},
                    RootPathListCase{"NoTerminator", std::string(64, 'a'), 64, 936, false, true}),
    CaseName<RootPathListCase>);

}  // namespace
