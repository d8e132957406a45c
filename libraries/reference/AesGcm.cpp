/*
 * Encrypts and authenticates with one CNG AES-GCM key. The constructor opens the provider, sets
 * GCM chaining and imports the 32-byte key. Seal and Open each pass a nonce and a tag to CNG
 * through the same mode-info block. Seal returns the tag CNG writes, and Open hands CNG the tag to
 * check and reports a mismatch as false instead of throwing.
 */
#include "AesGcm.h"

#include "AreaError.h"
#include "CngStatus.h"

namespace reflib {

namespace {

// The status BCryptDecrypt gives when the tag does not authenticate.
constexpr NTSTATUS kAuthTagMismatch = static_cast<NTSTATUS>(0xC000A002L);

BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO ModeInfo(const AesGcm::Nonce& nonce, AesGcm::Tag& tag) {
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
    // The macro sets the structure's size and version fields that CNG checks; the pointers below
    // then point into the caller's nonce and tag.
    BCRYPT_INIT_AUTH_MODE_INFO(info);
    info.pbNonce = const_cast<PUCHAR>(nonce.data());
    info.cbNonce = static_cast<ULONG>(nonce.size());
    info.pbTag = tag.data();
    info.cbTag = static_cast<ULONG>(tag.size());
    return info;
}

}  // namespace

AesGcm::AesGcm(std::span<const std::uint8_t> key) {
    if (key.size() != kKeySize) throw AreaError(Failure::System, {}, ERROR_INVALID_PARAMETER, L"AES-256-GCM key");
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    CngStatus::Check(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0),
                     L"BCryptOpenAlgorithmProvider(AES)");
    // Owned at once, so a throw from the calls that follow still closes the provider.
    m_algorithm.reset(algorithm);
    // sizeof counts the wide literal's bytes, including its terminating null.
    CngStatus::Check(BCryptSetProperty(algorithm, BCRYPT_CHAINING_MODE,
                                       reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM)),
                                       sizeof(BCRYPT_CHAIN_MODE_GCM), 0),
                     L"BCryptSetProperty(GCM)");
    BCRYPT_KEY_HANDLE handle = nullptr;
    CngStatus::Check(BCryptGenerateSymmetricKey(algorithm, &handle, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                                static_cast<ULONG>(key.size()), 0),
                     L"BCryptGenerateSymmetricKey");
    m_key.reset(handle);
}

AesGcm::Tag AesGcm::Seal(const Nonce& nonce, std::span<const std::uint8_t> plaintext,
                         std::span<std::uint8_t> output) const {
    if (output.size() < plaintext.size())
        throw AreaError(Failure::System, {}, ERROR_INSUFFICIENT_BUFFER, L"BCryptEncrypt");
    Tag tag{};
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = ModeInfo(nonce, tag);
    ULONG written = 0;
    CngStatus::Check(
        BCryptEncrypt(m_key.get(), const_cast<PUCHAR>(plaintext.data()), static_cast<ULONG>(plaintext.size()), &info,
                      nullptr, 0, output.data(), static_cast<ULONG>(plaintext.size()), &written, 0),
        L"BCryptEncrypt");
    return tag;
}

bool AesGcm::Open(const Nonce& nonce, std::span<const std::uint8_t> ciphertext, const Tag& tag,
                  std::span<std::uint8_t> output) const {
    if (output.size() < ciphertext.size())
        throw AreaError(Failure::System, {}, ERROR_INSUFFICIENT_BUFFER, L"BCryptDecrypt");
    // A copy, because ModeInfo needs a writable tag buffer and the caller's tag is const.
    Tag expected = tag;
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = ModeInfo(nonce, expected);
    ULONG written = 0;
    NTSTATUS status =
        BCryptDecrypt(m_key.get(), const_cast<PUCHAR>(ciphertext.data()), static_cast<ULONG>(ciphertext.size()), &info,
                      nullptr, 0, output.data(), static_cast<ULONG>(ciphertext.size()), &written, 0);
    if (CngStatus::Succeeded(status)) return true;
    // Any failure wipes the whole output, not only the bytes written.
    SecureZeroMemory(output.data(), output.size());
    if (status == kAuthTagMismatch) return false;
    CngStatus::Check(status, L"BCryptDecrypt");
    return false;
}

}  // namespace reflib
