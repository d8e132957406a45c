/*
 * Reads and writes the area metadata file. CreateNew and WithKey make a new value whose key is
 * sealed with DPAPI. Serialize writes a header, the sealed key and an AES-GCM-sealed index, then
 * an HMAC over all of it. Parse checks the fields in that order, opens the key, checks the MAC and
 * only then decrypts the index. The MAC key and the index key are both derived from the area key
 * with HKDF, so a file whose key does not open can be neither verified nor listed. Index paths are
 * wiped when they are removed and when the value is destroyed.
 */
#include "AreaMetadata.h"

#include "AesGcm.h"
#include "AreaError.h"
#include "DpapiSeal.h"
#include "FieldReader.h"
#include "Hkdf.h"
#include "HmacSha256.h"
#include "PathIdentity.h"
#include "Random.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace reflib {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'B', 'R', 'L', 'K', 'A', 'R', 'E', 'A'};
// These limits bound what a damaged file can make Parse allocate: at most 64 KiB of sealed key,
// 2^20 paths of up to 32767 units each, and 64 MiB of sealed index.
constexpr std::size_t kMaxSealedKey = 64 * 1024;
constexpr std::size_t kMaxIndexEntries = 1 << 20;
constexpr std::size_t kMaxPathUnits = 32767;
constexpr std::size_t kMaxIndexBytes = 64u * 1024 * 1024;

// Both keys of the metadata come from the area key, salted with the area id.
SecureBytes DerivedKey(std::span<const std::uint8_t> areaKey, const AreaId& id, std::string_view label) {
    // Extract uses the area id as salt over the key; Expand then turns a distinct label into 32
    // bytes, so the MAC key and the index key differ even though both come from one area key.
    HmacSha256 hmac;
    SecureBytes prk = Hkdf::Extract(hmac, id, areaKey);
    return Hkdf::Expand(hmac, prk, {reinterpret_cast<const std::uint8_t*>(label.data()), label.size()}, 32);
}

constexpr std::string_view kMacLabel = "brimlok area metadata v2";
constexpr std::string_view kIndexLabel = "brimlok area index v2";

}  // namespace

namespace {

// Zeroes only the characters up to size(), and does it in place before the string's storage is
// freed.
void Wipe(std::wstring& path) { SecureZeroMemory(path.data(), path.size() * sizeof(wchar_t)); }

}  // namespace

AreaMetadata::~AreaMetadata() {
    for (std::wstring& path : m_index) Wipe(path);
}

AreaMetadata AreaMetadata::CreateNew() {
    // The id is 16 random bytes and the key has kKeySize random bytes; WithKey seals the key, so a
    // new value starts at generation 0 with an empty index.
    AreaId id{};
    Random::Fill(id);
    SecureBytes key(AesGcm::kKeySize);
    Random::Fill(key);
    return WithKey(id, key);
}

AreaMetadata AreaMetadata::WithKey(const AreaId& id, std::span<const std::uint8_t> key) {
    AreaMetadata metadata;
    metadata.m_id = id;
    metadata.m_key.assign(key.begin(), key.end());
    // The id is passed to the seal, and Parse passes the id it reads from the file to
    // DpapiSeal::Open.
    metadata.m_sealedKey = DpapiSeal::Seal(metadata.m_key, metadata.m_id);
    return metadata;
}

// The index in the clear, then sealed under its own key: the names of the
// area's files are not readable without the area key.
std::vector<std::uint8_t> AreaMetadata::SealedIndex() const {
    // The paths in the clear are wiped once sealed; reserved whole, so no growth leaves a copy behind.
    std::size_t size = 4;
    // Four bytes hold the count, then each path takes four bytes of length plus two per unit:
    // paths of 10 and 20 units give 4 + 24 + 44 = 72 bytes.
    for (const std::wstring& path : m_index) size += 4 + 2 * path.size();
    std::vector<std::uint8_t> plain;
    plain.reserve(size);
    Put32(plain, static_cast<std::uint32_t>(m_index.size()));
    for (const std::wstring& path : m_index) {
        Put32(plain, static_cast<std::uint32_t>(path.size()));
        for (wchar_t unit : path) Put16(plain, static_cast<std::uint16_t>(unit));
    }
    AesGcm::Nonce nonce{};
    // A fresh random nonce at every save means sealing the same index twice gives different bytes.
    Random::Fill(nonce);
    std::vector<std::uint8_t> out(nonce.begin(), nonce.end());
    // The length covers the ciphertext and the tag together, matching the indexSize that Parse
    // reads before it takes the sealed bytes.
    Put32(out, static_cast<std::uint32_t>(plain.size() + AesGcm::kTagSize));
    std::size_t start = out.size();
    out.resize(start + plain.size());
    // Encrypts into the room already made in out; the tag is appended after it, giving nonce,
    // length, ciphertext, tag.
    AesGcm::Tag tag =
        AesGcm(DerivedKey(m_key, m_id, kIndexLabel)).Seal(nonce, plain, {out.data() + start, plain.size()});
    out.insert(out.end(), tag.begin(), tag.end());
    SecureZeroMemory(plain.data(), plain.size());
    return out;
}

std::vector<std::uint8_t> AreaMetadata::Serialize() const {
    // The layout is the magic, the version, a 16-bit zero field that Parse reads and ignores, the
    // id, the generation, the sealed key with its length, the sealed index and the MAC.
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    Put16(out, kVersion);
    Put16(out, 0);
    out.insert(out.end(), m_id.begin(), m_id.end());
    Put64(out, m_generation);
    Put32(out, static_cast<std::uint32_t>(m_sealedKey.size()));
    out.insert(out.end(), m_sealedKey.begin(), m_sealedKey.end());
    std::vector<std::uint8_t> index = SealedIndex();
    out.insert(out.end(), index.begin(), index.end());
    // The MAC covers every byte before it, the generation included, so an edited generation fails
    // Parse's check.
    HmacSha256::Digest mac = HmacSha256().Compute(DerivedKey(m_key, m_id, kMacLabel), {out});
    out.insert(out.end(), mac.begin(), mac.end());
    return out;
}

void AreaMetadata::OpenIndex(std::span<const std::uint8_t> nonceBytes, std::span<const std::uint8_t> sealed,
                             const std::wstring& where) {
    // Parse guarantees that sealed holds at least one tag and that nonceBytes is exactly
    // kNonceSize long.
    AesGcm::Nonce nonce{};
    std::copy(nonceBytes.begin(), nonceBytes.end(), nonce.begin());
    AesGcm::Tag tag{};
    std::copy(sealed.end() - AesGcm::kTagSize, sealed.end(), tag.begin());
    SecureBytes plain(sealed.size() - AesGcm::kTagSize);
    // A wrong key or changed bytes fail here, before any index field is read.
    if (!AesGcm(DerivedKey(m_key, m_id, kIndexLabel)).Open(nonce, sealed.first(plain.size()), tag, plain))
        throw AreaError(Failure::AreaDamaged, where, ERROR_INVALID_DATA, L"索引无法解密");
    FieldReader reader(plain, where);
    std::uint32_t count = reader.Get32();
    if (count > kMaxIndexEntries) reader.Damaged(L"索引无效");
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t units = reader.Get32();
        // An empty path, or one longer than 32767 units, marks the index as damaged.
        if (units == 0 || units > kMaxPathUnits) reader.Damaged(L"索引无效");
        auto raw = reader.Take(std::size_t{units} * 2);
        std::wstring path(units, L'\0');
        // Each unit is rebuilt from two bytes, the first one as the high byte.
        for (std::size_t u = 0; u < units; ++u) path[u] = static_cast<wchar_t>((raw[2 * u] << 8) | raw[2 * u + 1]);
        m_index.push_back(std::move(path));
    }
    if (!reader.AtEnd()) reader.Damaged(L"索引末尾有多余数据");
}

AreaMetadata AreaMetadata::Parse(std::span<const std::uint8_t> bytes, const std::wstring& where) {
    FieldReader reader(bytes, where);
    auto magic = reader.Take(kMagic.size());
    if (!std::equal(kMagic.begin(), kMagic.end(), magic.begin())) reader.Damaged(L"不是加密区元数据文件");
    std::uint16_t version = reader.Get16();
    // Version 1 gets its own message instead of the general one for an unsupported version.
    if (version == 1) reader.Damaged(L"元数据版本 1 由旧版本的库写入，本版本不再读取；请用旧版本解密文件");
    if (version != kVersion) reader.Damaged(L"不支持的元数据版本");
    reader.Get16();
    AreaMetadata metadata;
    auto id = reader.Take(metadata.m_id.size());
    std::copy(id.begin(), id.end(), metadata.m_id.begin());
    metadata.m_generation = reader.Get64();
    std::uint32_t sealedSize = reader.Get32();
    if (sealedSize == 0 || sealedSize > kMaxSealedKey) reader.Damaged(L"密钥长度无效");
    auto sealed = reader.Take(sealedSize);
    metadata.m_sealedKey.assign(sealed.begin(), sealed.end());
    auto nonce = reader.Take(AesGcm::kNonceSize);
    std::uint32_t indexSize = reader.Get32();
    // The sealed index must hold at least one tag; the upper bound stops oversized allocation.
    if (indexSize < AesGcm::kTagSize || indexSize > kMaxIndexBytes) reader.Damaged(L"索引无效");
    auto sealedIndex = reader.Take(indexSize);
    // Everything before this offset is the input to the MAC.
    std::size_t macOffset = reader.offset();
    auto mac = reader.Take(HmacSha256::kSize);
    if (!reader.AtEnd()) reader.Damaged(L"元数据末尾有多余数据");
    // The MAC key is derived from the area key, so the key has to be opened before the MAC can be
    // checked.
    metadata.m_key = DpapiSeal::Open(metadata.m_sealedKey, metadata.m_id, where);
    if (metadata.m_key.size() != AesGcm::kKeySize) reader.Damaged(L"密钥长度无效");
    HmacSha256::Digest expected =
        HmacSha256().Compute(DerivedKey(metadata.m_key, metadata.m_id, kMacLabel), {bytes.first(macOffset)});
    if (!HmacSha256::Equal(expected, mac)) reader.Damaged(L"元数据校验失败");
    // The index is decrypted only after the MAC has matched.
    metadata.OpenIndex(nonce, sealedIndex, where);
    return metadata;
}

bool AreaMetadata::Lists(const std::wstring& full) const {
    return std::any_of(m_index.begin(), m_index.end(),
                       [&](const std::wstring& path) { return PathIdentity::SamePath(path, full); });
}

bool AreaMetadata::AddToIndex(const std::wstring& full) {
    // A path already listed leaves the index unchanged and returns false, so the caller's change
    // can report that there is nothing to save.
    if (Lists(full)) return false;
    m_index.push_back(full);
    return true;
}

bool AreaMetadata::RemoveFromIndex(const std::wstring& full) {
    auto found = std::find_if(m_index.begin(), m_index.end(),
                              [&](const std::wstring& path) { return PathIdentity::SamePath(path, full); });
    if (found == m_index.end()) return false;
    // The path's characters are zeroed before it leaves the vector.
    Wipe(*found);
    m_index.erase(found);
    return true;
}

}  // namespace reflib
