#include "Area.h"

#include "AreaError.h"
#include "File.h"
#include "FileCipher.h"
#include "Folder.h"
#include "Junction.h"
#include "PathName.h"
#include "TempFile.h"

#include <windows.h>

#include <string>
#include <utility>

namespace reflib {

namespace {

constexpr std::uint64_t kMaxMetadataSize = 64ull * 1024 * 1024;

bool SamePath(const std::wstring& left, const std::wstring& right) {
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

bool IsOurTemporary(const std::wstring& name) {
    return name.size() > 8 && name.rfind(L"~brk", 0) == 0 && name.compare(name.size() - 4, 4, L".tmp") == 0;
}

}  // namespace

Area::Area(AreaSettings settings) : m_settings(std::move(settings)) {}

bool Area::MetadataExists() const {
    return GetFileAttributesW(PathName::ForApi(m_settings.metadataPath()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Area::Create() const {
    Folder::CreateAll(m_settings.folder());
    // A present area is checked, never replaced: a damaged one may still hold the only copy of its key.
    if (MetadataExists()) {
        Load();
        return;
    }
    Save(AreaMetadata::CreateNew());
}

AreaMetadata Area::Load() const {
    const std::wstring path = m_settings.metadataPath();
    if (!MetadataExists()) throw AreaError(Failure::NoArea, m_settings.folder(), GetLastError());
    File file = File::OpenRead(path);
    std::uint64_t size = file.Size();
    if (size > kMaxMetadataSize) throw AreaError(Failure::AreaDamaged, path, ERROR_INVALID_DATA, L"文件过大");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (file.Read(bytes) != bytes.size())
        throw AreaError(Failure::AreaDamaged, path, ERROR_HANDLE_EOF, L"元数据不完整");
    return AreaMetadata::Parse(bytes, path);
}

void Area::Save(const AreaMetadata& metadata) const {
    TempFile temp(m_settings.metadataPath());
    temp.file().Write(metadata.Serialize());
    temp.ReplaceTarget(temp.file().Stamp());
}

AreaMetadata Area::LoadFor(const std::wstring& full) const {
    try {
        return Load();
    } catch (const AreaError& error) {
        if (error.failure() != Failure::NoArea) throw;
        throw AreaError(Failure::NoArea, error.path(), error.systemCode(), L"文件“" + full + L"”未改动");
    }
}

void Area::Encrypt(const std::wstring& path) const {
    std::wstring full = FileCipher::CheckTarget(path);
    AreaMetadata metadata = LoadFor(full);
    if (SamePath(full, m_settings.metadataPath()))
        throw AreaError(Failure::System, full, ERROR_ACCESS_DENIED, L"这是加密区自己的元数据文件");
    FileCipher cipher(metadata.key(), metadata.id());
    // Listed before the file changes: a crash may leave a listed plain file, never an unlisted encrypted one.
    bool listed = metadata.AddToIndex(full);
    if (listed) Save(metadata);
    try {
        cipher.EncryptInPlace(full);
    } catch (const AreaError&) {
        if (listed && metadata.RemoveFromIndex(full)) Save(metadata);
        throw;
    }
}

void Area::Decrypt(const std::wstring& path) const {
    std::wstring full = FileCipher::CheckTarget(path);
    AreaMetadata metadata = LoadFor(full);
    FileCipher cipher(metadata.key(), metadata.id());
    cipher.DecryptInPlace(full);
    if (metadata.RemoveFromIndex(full)) Save(metadata);
}

bool Area::LinkPointsHere() const {
    std::optional<std::wstring> target = Junction::TargetOf(m_settings.linkPath());
    return target && SamePath(*target, m_settings.folder());
}

void Area::CreateLink() const {
    // The link needs only the folder; the metadata was checked by the area's creation,
    // and unsealing the key again would slow every start of the console.
    if (!MetadataExists()) throw AreaError(Failure::NoArea, m_settings.folder(), GetLastError());
    const std::wstring& link = m_settings.linkPath();
    if (LinkPointsHere()) return;
    if (std::optional<std::wstring> other = Junction::TargetOf(link))
        throw AreaError(Failure::LinkOccupied, link, 0, L"它指向“" + *other + L"”");
    if (GetFileAttributesW(PathName::ForApi(link).c_str()) != INVALID_FILE_ATTRIBUTES)
        throw AreaError(Failure::LinkOccupied, link, ERROR_ALREADY_EXISTS, L"已有同名的文件或文件夹");
    Folder::CreateAll(PathName::Parent(link));
    Junction::Create(link, m_settings.folder());
}

std::vector<std::wstring> Area::StillEncrypted(const AreaMetadata& metadata) const {
    std::vector<std::wstring> encrypted;
    for (const std::wstring& path : metadata.index()) {
        try {
            std::optional<AreaId> owner = FileCipher::EncryptedAreaOf(path);
            if (owner && *owner == metadata.id()) encrypted.push_back(path);
        } catch (const AreaError& error) {
            // A file that exists but cannot be read may still need the key: it counts.
            if (error.failure() != Failure::NotFound) encrypted.push_back(path);
        }
    }
    return encrypted;
}

void Area::CheckOnlyOurFiles() const {
    for (const std::wstring& name : Folder::Entries(m_settings.folder()))
        if (name != AreaSettings::kMetadataName && !IsOurTemporary(name))
            throw AreaError(Failure::AreaNotEmpty, m_settings.folder(), ERROR_DIR_NOT_EMPTY, name);
}

void Area::Delete() const {
    AreaMetadata metadata = Load();
    std::vector<std::wstring> encrypted = StillEncrypted(metadata);
    if (!encrypted.empty())
        throw AreaError(Failure::FilesStillEncrypted, encrypted.front(), 0, std::to_wstring(encrypted.size()));
    CheckOnlyOurFiles();
    if (LinkPointsHere()) Junction::Remove(m_settings.linkPath());
    RemoveFolder();
    // The visitor folder goes only when empty: whatever a visitor left there stays.
    RemoveDirectoryW(AreaSettings::kVisitFolder);
}

void Area::RemoveFolder() const {
    const std::wstring& folder = m_settings.folder();
    for (const std::wstring& name : Folder::Entries(folder)) {
        std::wstring path = PathName::ForApi(PathName::Join(folder, name));
        if (!DeleteFileW(path.c_str())) throw AreaError(Failure::System, PathName::Join(folder, name), GetLastError());
    }
    if (!RemoveDirectoryW(PathName::ForApi(folder).c_str())) throw AreaError(Failure::System, folder, GetLastError());
}

std::vector<std::wstring> Area::RootPaths() const {
    std::vector<std::wstring> paths;
    if (!MetadataExists()) return paths;
    paths.push_back(m_settings.folder());
    if (LinkPointsHere()) paths.push_back(m_settings.linkPath());
    return paths;
}

}  // namespace reflib
