// Encrypts and decrypts files in place: the result goes to a temporary file
// beside the original, which replaces the original only when complete.
#pragma once

#include "AreaId.h"
#include "PathIdentity.h"
#include "StreamCipher.h"
#include "TempName.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace reflib {

class FileCipher {
public:
    FileCipher(std::span<const std::uint8_t> areaKey, const AreaId& areaId);

    // The identity of an existing file, or a refusal (empty path, a device, missing, a
    // folder, a file of several hard links: rewriting one name would leave the others plain).
    static PathIdentity CheckTarget(const std::wstring& path);
    // The area id in the file's header, or nothing when the file carries no header of ours.
    static std::optional<AreaId> EncryptedAreaOf(const std::wstring& full);

    void EncryptInPlace(const std::wstring& full) const;
    void DecryptInPlace(const std::wstring& full) const;
    // The names of this area's temporary files.
    const TempName& names() const { return m_names; }

private:
    StreamCipher m_cipher;
    TempName m_names;
};

}  // namespace reflib
