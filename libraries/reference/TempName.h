// Names of the library's temporary files, "~brk<8 hex digits><8 hex digits>.tmp":
// a random part, then a tag, the start of an HMAC of the random part under a key
// of the area. Only a name whose tag checks is the library's, so a user's own
// file of that shape is never taken for a leftover and removed.
#pragma once

#include "AreaId.h"
#include "HmacSha256.h"
#include "WipingAllocator.h"

#include <cstdint>
#include <span>
#include <string>

namespace reflib {

class TempName {
public:
    TempName(std::span<const std::uint8_t> areaKey, const AreaId& areaId);

    std::wstring Make() const;
    bool IsOurs(const std::wstring& name) const;

private:
    std::wstring Tag(std::span<const std::uint8_t> random) const;

    HmacSha256 m_hmac;
    SecureBytes m_key;
};

}  // namespace reflib
