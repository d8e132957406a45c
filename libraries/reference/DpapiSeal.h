// Seals secrets for the current user with DPAPI: only this user on this
// machine can open them, and no key of ours is stored in the clear.
#pragma once

#include "WipingAllocator.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace reflib {

class DpapiSeal {
public:
    // entropy binds the sealed blob to its use (the area id): a blob moved elsewhere does not open.
    static std::vector<std::uint8_t> Seal(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> entropy);
    // Throws AreaDamaged when the blob does not open for this user.
    static SecureBytes Open(std::span<const std::uint8_t> sealed, std::span<const std::uint8_t> entropy,
                            const std::wstring& where);
};

}  // namespace reflib
