// The area's metadata file: format version, area id, the area key sealed with
// DPAPI, and the index of files encrypted with it, under an HMAC.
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
    static constexpr std::uint16_t kVersion = 1;

    // A new area: a random id and key, the key sealed for the current user.
    static AreaMetadata CreateNew();
    // Checks structure, opens the key, checks the MAC; throws AreaDamaged naming where.
    static AreaMetadata Parse(std::span<const std::uint8_t> bytes, const std::wstring& where);
    std::vector<std::uint8_t> Serialize() const;

    const AreaId& id() const { return m_id; }
    const SecureBytes& key() const { return m_key; }
    const std::vector<std::wstring>& index() const { return m_index; }
    // Paths are compared without regard to case, as the file system does.
    bool AddToIndex(const std::wstring& full);
    bool RemoveFromIndex(const std::wstring& full);

private:
    AreaMetadata() = default;

    AreaId m_id{};
    SecureBytes m_key;
    std::vector<std::uint8_t> m_sealedKey;
    std::vector<std::wstring> m_index;
};

}  // namespace reflib
