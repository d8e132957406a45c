#include "AreaMetadata.h"

#include "AesGcm.h"
#include "AreaError.h"
#include "DpapiSeal.h"
#include "Hkdf.h"
#include "HmacSha256.h"
#include "Random.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace reflib {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'B', 'R', 'L', 'K', 'A', 'R', 'E', 'A'};
constexpr std::size_t kMaxSealedKey = 64 * 1024;
constexpr std::size_t kMaxIndexEntries = 1 << 20;
constexpr std::size_t kMaxPathUnits = 32767;

SecureBytes MetadataKey(const HmacSha256& hmac, std::span<const std::uint8_t> areaKey, const AreaId& id) {
    constexpr std::string_view kLabel = "brimlok area metadata v1";
    SecureBytes prk = Hkdf::Extract(hmac, id, areaKey);
    return Hkdf::Expand(hmac, prk, {reinterpret_cast<const std::uint8_t*>(kLabel.data()), kLabel.size()}, 32);
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Reads fields front to back; any overrun is damage, never a crash.
class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, const std::wstring& where) : m_bytes(bytes), m_where(where) {}

    std::span<const std::uint8_t> Take(std::size_t count) {
        if (count > m_bytes.size() - m_offset) Damaged(L"元数据不完整");
        auto part = m_bytes.subspan(m_offset, count);
        m_offset += count;
        return part;
    }
    std::uint32_t Get32() {
        auto part = Take(4);
        return (std::uint32_t{part[0]} << 24) | (std::uint32_t{part[1]} << 16) | (std::uint32_t{part[2]} << 8) |
               part[3];
    }
    std::uint16_t Get16() {
        auto part = Take(2);
        return static_cast<std::uint16_t>((part[0] << 8) | part[1]);
    }
    std::size_t offset() const { return m_offset; }
    bool AtEnd() const { return m_offset == m_bytes.size(); }
    [[noreturn]] void Damaged(const wchar_t* detail) const {
        throw AreaError(Failure::AreaDamaged, m_where, ERROR_INVALID_DATA, detail);
    }

private:
    std::span<const std::uint8_t> m_bytes;
    const std::wstring& m_where;
    std::size_t m_offset = 0;
};

bool SamePath(const std::wstring& left, const std::wstring& right) {
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

AreaMetadata AreaMetadata::CreateNew() {
    AreaMetadata metadata;
    Random::Fill(metadata.m_id);
    metadata.m_key.resize(AesGcm::kKeySize);
    Random::Fill(metadata.m_key);
    metadata.m_sealedKey = DpapiSeal::Seal(metadata.m_key, metadata.m_id);
    return metadata;
}

std::vector<std::uint8_t> AreaMetadata::Serialize() const {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    Put16(out, kVersion);
    Put16(out, 0);
    out.insert(out.end(), m_id.begin(), m_id.end());
    Put32(out, static_cast<std::uint32_t>(m_sealedKey.size()));
    out.insert(out.end(), m_sealedKey.begin(), m_sealedKey.end());
    Put32(out, static_cast<std::uint32_t>(m_index.size()));
    for (const std::wstring& path : m_index) {
        Put32(out, static_cast<std::uint32_t>(path.size()));
        for (wchar_t unit : path) Put16(out, static_cast<std::uint16_t>(unit));
    }
    HmacSha256 hmac;
    HmacSha256::Digest mac = hmac.Compute(MetadataKey(hmac, m_key, m_id), {out});
    out.insert(out.end(), mac.begin(), mac.end());
    return out;
}

AreaMetadata AreaMetadata::Parse(std::span<const std::uint8_t> bytes, const std::wstring& where) {
    Reader reader(bytes, where);
    auto magic = reader.Take(kMagic.size());
    if (!std::equal(kMagic.begin(), kMagic.end(), magic.begin())) reader.Damaged(L"不是加密区元数据文件");
    if (reader.Get16() != kVersion) reader.Damaged(L"不支持的元数据版本");
    reader.Get16();
    AreaMetadata metadata;
    auto id = reader.Take(metadata.m_id.size());
    std::copy(id.begin(), id.end(), metadata.m_id.begin());
    std::uint32_t sealedSize = reader.Get32();
    if (sealedSize == 0 || sealedSize > kMaxSealedKey) reader.Damaged(L"密钥长度无效");
    auto sealed = reader.Take(sealedSize);
    metadata.m_sealedKey.assign(sealed.begin(), sealed.end());
    std::uint32_t count = reader.Get32();
    if (count > kMaxIndexEntries) reader.Damaged(L"索引无效");
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t units = reader.Get32();
        if (units == 0 || units > kMaxPathUnits) reader.Damaged(L"索引无效");
        auto raw = reader.Take(std::size_t{units} * 2);
        std::wstring path(units, L'\0');
        for (std::size_t u = 0; u < units; ++u) path[u] = static_cast<wchar_t>((raw[2 * u] << 8) | raw[2 * u + 1]);
        metadata.m_index.push_back(std::move(path));
    }
    std::size_t macOffset = reader.offset();
    auto mac = reader.Take(HmacSha256::kSize);
    if (!reader.AtEnd()) reader.Damaged(L"元数据末尾有多余数据");
    metadata.m_key = DpapiSeal::Open(metadata.m_sealedKey, metadata.m_id, where);
    if (metadata.m_key.size() != AesGcm::kKeySize) reader.Damaged(L"密钥长度无效");
    HmacSha256 hmac;
    HmacSha256::Digest expected =
        hmac.Compute(MetadataKey(hmac, metadata.m_key, metadata.m_id), {bytes.first(macOffset)});
    if (!HmacSha256::Equal(expected, mac)) reader.Damaged(L"元数据校验失败");
    return metadata;
}

bool AreaMetadata::AddToIndex(const std::wstring& full) {
    for (const std::wstring& path : m_index)
        if (SamePath(path, full)) return false;
    m_index.push_back(full);
    return true;
}

bool AreaMetadata::RemoveFromIndex(const std::wstring& full) {
    auto found =
        std::find_if(m_index.begin(), m_index.end(), [&](const std::wstring& path) { return SamePath(path, full); });
    if (found == m_index.end()) return false;
    m_index.erase(found);
    return true;
}

}  // namespace reflib
