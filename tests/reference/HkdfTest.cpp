// HKDF-SHA256 against the test vectors of RFC 5869, appendix A (cases 1 to 3).
#include "AreaError.h"
#include "Hkdf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Converts hex in pairs of digits; an empty string gives an empty vector, as for the empty salt
// and info, and a trailing odd digit is dropped.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
    // Lowercase digits, so the output compares directly with the lowercase strings in kVectors.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : bytes) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 15]);
    }
    return hex;
}

// One RFC case as hex strings: inputs, the wanted output length in bytes, and the expected PRK and
// OKM.
struct Vector {
    const char* name;
    std::string ikm, salt, info;
    std::size_t length;
    std::string prk, okm;
};

// Hex for each byte value from from to to inclusive, e.g. Repeat(0x00, 0x4f) gives "000102…4f", 80
// bytes.
std::string Repeat(int from, int to) {
    std::string hex;
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int value = from; value <= to; ++value) {
        hex.push_back(kDigits[value >> 4]);
        hex.push_back(kDigits[value & 15]);
    }
    return hex;
}

// The long OKM of the second case is split over several literals, which the compiler joins into
// one string.
const Vector kVectors[] = {
    {"basic", "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "000102030405060708090a0b0c", "f0f1f2f3f4f5f6f7f8f9", 42,
     "077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5",
     "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
    {"long inputs", Repeat(0x00, 0x4f), Repeat(0x60, 0xaf), Repeat(0xb0, 0xff), 82,
     "06a6b88c5853361a06104c9ceb35b45cef760014904671014a193f40c15fc244",
     "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3275600c2f09b83"
     "67"
     "793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
    {"no salt, no info", "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "", "", 42,
     "19ef24a32c717b167f33a91d6f648bdf96596776afdb6377ac434c1c293ccb04",
     "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
};

class HkdfVectors : public testing::TestWithParam<Vector> {};

TEST_P(HkdfVectors, ExtractAndExpandMatchTheRfc) {
    const Vector& vector = GetParam();
    reflib::HmacSha256 hmac;
    std::vector<std::uint8_t> ikm = FromHex(vector.ikm), salt = FromHex(vector.salt), info = FromHex(vector.info);
    // Extract must give the PRK the RFC lists, and that PRK is then fed to Expand.
    reflib::SecureBytes prk = reflib::Hkdf::Extract(hmac, salt, ikm);
    EXPECT_EQ(ToHex(prk), vector.prk);
    reflib::SecureBytes okm = reflib::Hkdf::Expand(hmac, prk, info, vector.length);
    EXPECT_EQ(ToHex(okm), vector.okm);
}

// googletest accepts only letters, digits and underscores in test names, so "no salt, no info"
// becomes "no_salt__no_info".
INSTANTIATE_TEST_SUITE_P(Rfc5869, HkdfVectors, testing::ValuesIn(kVectors),
                         [](const testing::TestParamInfo<Vector>& testCase) {
                             std::string name = testCase.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(Hkdf, RefusesMoreThan255Blocks) {
    reflib::HmacSha256 hmac;
    std::vector<std::uint8_t> prk(32, 1);
    // One byte past kMaxLength must throw; empty info is enough because only the length is checked
    // here.
    EXPECT_THROW(reflib::Hkdf::Expand(hmac, prk, {}, reflib::Hkdf::kMaxLength + 1), reflib::AreaError);
    // Exactly kMaxLength is still allowed and yields that many bytes.
    EXPECT_EQ(reflib::Hkdf::Expand(hmac, prk, {}, reflib::Hkdf::kMaxLength).size(), reflib::Hkdf::kMaxLength);
}

}  // namespace
