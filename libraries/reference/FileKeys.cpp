#include "FileKeys.h"

#include "Hkdf.h"

#include <string_view>

namespace reflib {

namespace {

std::span<const std::uint8_t> Label(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

FileKeys::FileKeys(const HmacSha256& hmac, std::span<const std::uint8_t> areaKey, std::span<const std::uint8_t> salt) {
    SecureBytes pseudorandomKey = Hkdf::Extract(hmac, salt, areaKey);
    // Separate labels: the header MAC key never doubles as the payload key.
    m_payloadKey = Hkdf::Expand(hmac, pseudorandomKey, Label("brimlok file v1 payload key"), 32);
    m_headerKey = Hkdf::Expand(hmac, pseudorandomKey, Label("brimlok file v1 header key"), 32);
}

}  // namespace reflib
