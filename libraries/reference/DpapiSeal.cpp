/*
 * Wraps CryptProtectData and CryptUnprotectData: spans are lent to DPAPI as input blobs, DPAPI's
 * LocalAlloc'd output lands in a LocalBlob and is copied into a container of our own, and the
 * LocalBlob wipes and frees DPAPI's copy on every path, failure included.
 */
#include "DpapiSeal.h"

#include "AreaError.h"

#include <windows.h>
#include <dpapi.h>

#include <string>

namespace reflib {

namespace {

// DPAPI hands back LocalAlloc'd memory: wiped (it may hold the key) and freed here.
class LocalBlob {
public:
    LocalBlob() = default;
    ~LocalBlob() {
        if (m_blob.pbData == nullptr) return;
        SecureZeroMemory(m_blob.pbData, m_blob.cbData);
        LocalFree(m_blob.pbData);
    }
    LocalBlob(const LocalBlob&) = delete;
    LocalBlob& operator=(const LocalBlob&) = delete;

    DATA_BLOB* get() { return &m_blob; }
    std::span<const std::uint8_t> bytes() const { return {m_blob.pbData, m_blob.cbData}; }

private:
    DATA_BLOB m_blob{};
};

DATA_BLOB InputBlob(std::span<const std::uint8_t> bytes) {
    // DATA_BLOB's pointer is not const, so the span's constness is cast away, and its size is
    // narrowed to DWORD.
    return DATA_BLOB{static_cast<DWORD>(bytes.size()), const_cast<BYTE*>(bytes.data())};
}

}  // namespace

std::vector<std::uint8_t> DpapiSeal::Seal(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> entropy) {
    DATA_BLOB input = InputBlob(secret);
    DATA_BLOB extra = InputBlob(entropy);
    LocalBlob output;
    // With UI forbidden the call fails instead of prompting; Open must be given the same entropy
    // or the blob does not open.
    if (!CryptProtectData(&input, L"Brimlok area key", &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          output.get()))
        throw AreaError(Failure::System, {}, GetLastError(), L"CryptProtectData");
    auto bytes = output.bytes();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

SecureBytes DpapiSeal::Open(std::span<const std::uint8_t> sealed, std::span<const std::uint8_t> entropy,
                            const std::wstring& where) {
    DATA_BLOB input = InputBlob(sealed);
    DATA_BLOB extra = InputBlob(entropy);
    LocalBlob output;
    if (!CryptUnprotectData(&input, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, output.get()))
        throw AreaError(Failure::AreaDamaged, where, GetLastError(), L"密钥无法解封（不是本用户的加密区，或已损坏）");
    auto bytes = output.bytes();
    // Copied out before the destructor of output wipes DPAPI's buffer, and held in wiping storage
    // because it is the secret itself.
    return SecureBytes(bytes.begin(), bytes.end());
}

}  // namespace reflib
