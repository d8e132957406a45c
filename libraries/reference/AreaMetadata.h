// The area's metadata file: format version, area id, a generation that grows
// with every save, the area key sealed with DPAPI, and the index of files
// encrypted with it (their paths encrypted under the area's key), under an HMAC.
#pragma once

#include "AreaId.h"
#include "WipingAllocator.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace reflib {

class AreaMetadata {
public:
    static constexpr std::uint16_t kVersion = 2;

    // A new area: a random id and key, the key sealed for the current user.
    static AreaMetadata CreateNew();
    // An area with a given id and key (samples for the independent reader).
    static AreaMetadata WithKey(const AreaId& id, std::span<const std::uint8_t> key);
    // Checks structure, opens the key, checks the MAC; throws AreaDamaged naming where.
    static AreaMetadata Parse(std::span<const std::uint8_t> bytes, const std::wstring& where);
    std::vector<std::uint8_t> Serialize() const;

    // The index's paths are wiped when it goes: they are what the index seals.
    ~AreaMetadata();
    AreaMetadata(const AreaMetadata&) = default;
    AreaMetadata(AreaMetadata&&) noexcept = default;
    AreaMetadata& operator=(const AreaMetadata&) = default;
    AreaMetadata& operator=(AreaMetadata&&) noexcept = default;

    const AreaId& id() const { return m_id; }
    const SecureBytes& key() const { return m_key; }
    const std::vector<std::uint8_t>& sealedKey() const { return m_sealedKey; }
    const std::vector<std::wstring>& index() const { return m_index; }
    // Grows by one at every save; an older file is a rolled-back copy.
    std::uint64_t generation() const { return m_generation; }
    void NextGeneration() { ++m_generation; }
    // Paths are compared without regard to case, as the file system does.
    bool Lists(const std::wstring& full) const;
    bool AddToIndex(const std::wstring& full);
    bool RemoveFromIndex(const std::wstring& full);

private:
    AreaMetadata() = default;
    std::vector<std::uint8_t> SealedIndex() const;
    void OpenIndex(std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> sealed,
                   const std::wstring& where);

    AreaId m_id{};
    std::uint64_t m_generation = 0;
    SecureBytes m_key;
    std::vector<std::uint8_t> m_sealedKey;
    std::vector<std::wstring> m_index;
};

}  // namespace reflib
