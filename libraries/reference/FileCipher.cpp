#include "FileCipher.h"

#include "AreaError.h"
#include "File.h"
#include "FileHeader.h"
#include "PathName.h"
#include "ProgressiveFlusher.h"
#include "TempFile.h"
#include "TestHook.h"

#include <algorithm>
#include <array>

namespace reflib {

namespace {

bool IsInUse(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

bool IsDiskFull(DWORD code) { return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL; }

// Errors of the streams know no path, and those of the temporary file name it:
// the text names the user's file, and says what the system's code means for it.
AreaError ForTheUsersFile(const AreaError& error, const std::wstring& full) {
    if (error.failure() == Failure::System && IsInUse(error.systemCode()))
        return AreaError(Failure::InUse, full, error.systemCode());
    if (error.failure() == Failure::System && IsDiskFull(error.systemCode()))
        return AreaError(Failure::DiskFull, full, error.systemCode());
    if (error.path().empty() || error.path() != full)
        return AreaError(error.failure(), full, error.systemCode(), error.detail());
    return error;
}

template <class Action>
void ForFile(const std::wstring& full, Action action) {
    try {
        action();
    } catch (const AreaError& error) {
        throw ForTheUsersFile(error, full);
    }
}

// From the start of the source: the result goes to a temporary file beside it,
// which replaces it, with the original's times and attributes, only when complete.
template <class Transform>
void RewriteInPlace(const std::wstring& full, const TempName& names, File& source, Transform transform) {
    source.Rewind();
    FileStamp stamp = source.Stamp();
    TempFile temp(full, names);
    ProgressiveFlusher written(temp.file(), temp.file().handle());
    transform(source, written);
    if (DWORD error = written.Finish()) throw AreaError(Failure::System, full, error);
    source.Close();
    TestHook::At(L"before-rename");
    temp.ReplaceTarget(stamp);
}

}  // namespace

FileCipher::FileCipher(std::span<const std::uint8_t> areaKey, const AreaId& areaId)
    : m_cipher(areaKey, areaId), m_names(areaKey, areaId) {}

PathIdentity FileCipher::CheckTarget(const std::wstring& path) {
    std::wstring full = PathName::Full(PathName::Unquoted(path));
    if (PathName::IsDevice(full)) throw AreaError(Failure::Device, PathName::Unquoted(path));
    PathIdentity identity = PathIdentity::Of(full);
    if (identity.IsFolder()) throw AreaError(Failure::IsFolder, full, ERROR_DIRECTORY);
    if (identity.links() > 1)
        throw AreaError(Failure::HardLinked, identity.finalPath(), 0, std::to_wstring(identity.links()));
    return identity;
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
        File source = File::OpenToReplace(full);
        TestHook::At(L"opened");
        std::array<std::uint8_t, FileHeader::kMagic.size()> magic{};
        std::size_t count = source.Read(magic);
        if (FileHeader::StartsWithMagic(std::span<const std::uint8_t>(magic.data(), count)))
            throw AreaError(Failure::AlreadyEncrypted, full);
        RewriteInPlace(full, m_names, source,
                       [&](auto& plaintext, auto& encrypted) { m_cipher.Encrypt(plaintext, encrypted); });
    });
}

void FileCipher::DecryptInPlace(const std::wstring& full) const {
    ForFile(full, [&] {
        File source = File::OpenToReplace(full);
        // A foreign or forged header is refused before anything is written beside the file.
        m_cipher.CheckHeader(source);
        RewriteInPlace(full, m_names, source,
                       [&](auto& encrypted, auto& plaintext) { m_cipher.Decrypt(encrypted, plaintext); });
    });
}

}  // namespace reflib
