/*
 * Makes and recognises names of the form prefix, eight hex digits of random bytes, eight hex
 * digits of tag, then suffix. The tag is the first four bytes of an HMAC of the random bytes,
 * under a key the constructor derives from the area key and id. Make draws fresh bytes on each
 * call. IsOurs parses the random part back out of a name, recomputes its tag and compares.
 */
#include "TempName.h"

#include "Hkdf.h"
#include "Random.h"

#include <array>
#include <cwchar>
#include <cwctype>
#include <string_view>

namespace reflib {

namespace {

// The info of the HKDF expansion: a different label would give an unrelated key, and no earlier
// name would pass IsOurs.
constexpr std::string_view kLabel = "brimlok temporary name v1";
// Four bytes each give eight hex digits each, so a name is 4 + 8 + 8 + 4 = 24 characters.
constexpr std::size_t kRandomBytes = 4;
constexpr std::size_t kTagBytes = 4;
constexpr std::wstring_view kPrefix = L"~brk";
constexpr std::wstring_view kSuffix = L".tmp";

// Two lower-case digits per byte, e.g. 0x0a gives "0a"; the size 3 leaves room for swprintf's
// terminator.
std::wstring Hex(std::span<const std::uint8_t> bytes) {
    std::wstring text;
    for (std::uint8_t byte : bytes) {
        wchar_t digits[3];
        std::swprintf(digits, 3, L"%02x", byte);
        text += digits;
    }
    return text;
}

// Needs exactly two digits per byte and rejects any non-hex unit, e.g. "0a1b2c3d" fills {0x0a,
// 0x1b, 0x2c, 0x3d}.
bool ParseHex(std::wstring_view text, std::span<std::uint8_t> bytes) {
    if (text.size() != 2 * bytes.size()) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        wchar_t pair[3] = {text[2 * i], text[2 * i + 1], L'\0'};
        if (!std::iswxdigit(pair[0]) || !std::iswxdigit(pair[1])) return false;
        bytes[i] = static_cast<std::uint8_t>(std::wcstoul(pair, nullptr, 16));
    }
    return true;
}

}  // namespace

// The same area key and id always yield the same key, so a later run recognises names an earlier
// one made.
TempName::TempName(std::span<const std::uint8_t> areaKey, const AreaId& areaId) {
    SecureBytes prk = Hkdf::Extract(m_hmac, areaId, areaKey);
    m_key = Hkdf::Expand(m_hmac, prk, {reinterpret_cast<const std::uint8_t*>(kLabel.data()), kLabel.size()}, 32);
}

std::wstring TempName::Tag(std::span<const std::uint8_t> random) const {
    HmacSha256::Digest mac = m_hmac.Compute(m_key, {random});
    return Hex(std::span<const std::uint8_t>(mac.data(), kTagBytes));
}

std::wstring TempName::Make() const {
    std::array<std::uint8_t, kRandomBytes> random{};
    Random::Fill(random);
    return std::wstring(kPrefix) + Hex(random) + Tag(random) + std::wstring(kSuffix);
}

// The length is checked before any copy; the lowering lets an upper-cased name, e.g. "~BRK….TMP",
// still match the lower-case prefix, suffix and Tag output.
bool TempName::IsOurs(const std::wstring& name) const {
    constexpr std::size_t kDigits = 2 * (kRandomBytes + kTagBytes);
    std::wstring_view view(name);
    if (view.size() != kPrefix.size() + kDigits + kSuffix.size()) return false;
    std::wstring lower(name);
    for (wchar_t& unit : lower) unit = static_cast<wchar_t>(std::towlower(unit));
    view = lower;
    if (view.substr(0, kPrefix.size()) != kPrefix || view.substr(view.size() - kSuffix.size()) != kSuffix) return false;
    std::array<std::uint8_t, kRandomBytes> random{};
    if (!ParseHex(view.substr(kPrefix.size(), 2 * kRandomBytes), random)) return false;
    return view.substr(kPrefix.size() + 2 * kRandomBytes, 2 * kTagBytes) == Tag(random);
}

}  // namespace reflib
