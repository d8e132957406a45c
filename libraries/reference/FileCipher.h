// Encrypts and decrypts files in place: the result goes to a temporary file
// beside the original, which replaces the original only when complete.
#pragma once

#include "AreaId.h"
#include "StreamCipher.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace reflib {

class FileCipher {
public:
    FileCipher(std::span<const std::uint8_t> areaKey, const AreaId& areaId);

    // The full path of an existing file, or a refusal (empty path, missing, a folder).
    static std::wstring CheckTarget(const std::wstring& path);
    // The area id in the file's header, or nothing when the file carries no header of ours.
    static std::optional<AreaId> EncryptedAreaOf(const std::wstring& full);

    void EncryptInPlace(const std::wstring& full) const;
    void DecryptInPlace(const std::wstring& full) const;

private:
    StreamCipher m_cipher;
};

}  // namespace reflib
