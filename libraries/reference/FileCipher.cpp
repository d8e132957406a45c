#include "FileCipher.h"

#include "AreaError.h"
#include "File.h"
#include "FileHeader.h"
#include "PathName.h"
#include "ProgressiveFlusher.h"
#include "TempFile.h"

#include <algorithm>
#include <array>

namespace reflib {

namespace {

// Errors of the streams know no path: the file they concern is added here.
template <class Action>
void ForFile(const std::wstring& full, Action action) {
    try {
        action();
    } catch (AreaError& error) {
        error.SetPathIfEmpty(full);
        throw;
    }
}

// From the start of the source: the result goes to a temporary file beside it,
// which replaces it, with the original's times and attributes, only when complete.
template <class Transform>
void RewriteInPlace(const std::wstring& full, File& source, Transform transform) {
    source.Rewind();
    FileStamp stamp = source.Stamp();
    TempFile temp(full);
    ProgressiveFlusher written(temp.file(), temp.file().handle());
    transform(source, written);
    if (DWORD error = written.Finish()) throw AreaError(Failure::System, full, error);
    source.Close();
    temp.ReplaceTarget(stamp);
}

}  // namespace

FileCipher::FileCipher(std::span<const std::uint8_t> areaKey, const AreaId& areaId) : m_cipher(areaKey, areaId) {}

std::wstring FileCipher::CheckTarget(const std::wstring& path) {
    std::wstring full = PathName::Full(path);
    DWORD attributes = GetFileAttributesW(PathName::ForApi(full).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) throw AreaError::FromLastError(full);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw AreaError(Failure::IsFolder, full, ERROR_DIRECTORY);
    return full;
}

std::optional<AreaId> FileCipher::EncryptedAreaOf(const std::wstring& full) {
    File file = File::OpenRead(full);
    FileHeader::Bytes bytes{};
    std::size_t count = file.Read(bytes);
    if (!FileHeader::StartsWithMagic(std::span<const std::uint8_t>(bytes.data(), count))) return std::nullopt;
    AreaId id{};
    // A header cut short still marks the file as ours; its id is then unknown (all zero).
    if (count == bytes.size()) std::copy_n(bytes.begin() + 16, id.size(), id.begin());
    return id;
}

void FileCipher::EncryptInPlace(const std::wstring& full) const {
    ForFile(full, [&] {
        File source = File::OpenRead(full);
        std::array<std::uint8_t, FileHeader::kMagic.size()> magic{};
        std::size_t count = source.Read(magic);
        if (FileHeader::StartsWithMagic(std::span<const std::uint8_t>(magic.data(), count)))
            throw AreaError(Failure::AlreadyEncrypted, full);
        RewriteInPlace(full, source, [&](auto& plaintext, auto& encrypted) { m_cipher.Encrypt(plaintext, encrypted); });
    });
}

void FileCipher::DecryptInPlace(const std::wstring& full) const {
    ForFile(full, [&] {
        File source = File::OpenRead(full);
        // A foreign or forged header is refused before anything is written beside the file.
        m_cipher.CheckHeader(source);
        RewriteInPlace(full, source, [&](auto& encrypted, auto& plaintext) { m_cipher.Decrypt(encrypted, plaintext); });
    });
}

}  // namespace reflib
