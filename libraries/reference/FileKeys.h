// The two keys of one encrypted file, derived from the area key and the file's salt.
#pragma once

#include "HmacSha256.h"
#include "WipingAllocator.h"

#include <cstdint>
#include <span>

namespace reflib {

class FileKeys {
public:
    FileKeys(const HmacSha256& hmac, std::span<const std::uint8_t> areaKey, std::span<const std::uint8_t> salt);

    const SecureBytes& payloadKey() const { return m_payloadKey; }
    const SecureBytes& headerKey() const { return m_headerKey; }

private:
    SecureBytes m_payloadKey;
    SecureBytes m_headerKey;
};

}  // namespace reflib
