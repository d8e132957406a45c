#include "Area.h"

#include "AesGcm.h"
#include "AreaError.h"
#include "AreaLock.h"
#include "CallInProgress.h"
#include "File.h"
#include "FileCipher.h"
#include "Folder.h"
#include "GenerationRecord.h"
#include "Junction.h"
#include "PathName.h"
#include "TempFile.h"
#include "TestHook.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

namespace reflib {

namespace {

constexpr std::uint64_t kMaxMetadataSize = 64ull * 1024 * 1024;

bool IsAreaFileName(const std::wstring& name) {
    return PathIdentity::SamePath(name, AreaSettings::kMetadataName) || PathIdentity::SamePath(name, KeyCopy::kName) ||
           PathIdentity::SamePath(name, AreaLock::kName);
}

// The metadata cannot be used, but the key copy may still decrypt.
bool IsUnusableMetadata(const AreaError& error) {
    return error.failure() == Failure::AreaDamaged || error.failure() == Failure::AreaRolledBack ||
           error.failure() == Failure::AreaMissing || error.failure() == Failure::RecordDamaged;
}

TempName NamesOf(const AreaMetadata& metadata) { return TempName(metadata.key(), metadata.id()); }

bool IsPlain(const std::wstring& full) {
    try {
        return !FileCipher::EncryptedAreaOf(full).has_value();
    } catch (const AreaError&) {
        return false;  // unreadable now: it may still need the key
    }
}

}  // namespace

Area::Area(AreaSettings settings) : m_settings(std::move(settings)), m_keyCopy(m_settings.folder()) {}

bool Area::MetadataExists() const {
    return GetFileAttributesW(PathName::ForApi(m_settings.metadataPath()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Area::Notice Area::Create() const {
    Folder::CreateAll(m_settings.folder());
    AreaLock lock(m_settings.folder());
    // A present area is checked, never replaced: a damaged one may still hold the only copy of its key.
    if (MetadataExists()) return MendKeyCopy(LoadUnlocked());
    RefuseOverTraces();
    CreateNew();
    return std::nullopt;
}

// Every start checks the second copy while the sound metadata can still write it again.
Area::Notice Area::MendKeyCopy(const AreaMetadata& metadata) const {
    std::wstring why;
    if (!m_keyCopy.Exists()) {
        why = L"文件不存在";
    } else {
        try {
            AreaKey copy = m_keyCopy.Read();
            if (copy.id != metadata.id() || copy.key != metadata.key()) why = L"它的密钥与元数据的不同";
        } catch (const AreaError& error) {
            why = error.detail().empty() ? L"无法打开" : error.detail();
        }
    }
    if (why.empty()) return std::nullopt;
    m_keyCopy.Write(metadata);
    return AreaError(Failure::KeyCopyRepaired, m_keyCopy.path(), 0, why);
}

bool Area::KeyCopyOpens() const {
    try {
        return m_keyCopy.Exists() && m_keyCopy.Read().key.size() == AesGcm::kKeySize;
    } catch (const AreaError&) {
        return false;
    }
}

AreaError Area::Explained(AreaError error) const {
    if (IsUnusableMetadata(error)) error.SetKeyCopySound(KeyCopyOpens());
    return error;
}

void Area::CreateNew() const {
    AreaMetadata metadata = AreaMetadata::CreateNew();
    Save(metadata);
    m_keyCopy.Write(metadata);
}

// A missing metadata file where an area existed is a loss to report, never a new area.
void Area::RefuseOverTraces() const {
    std::wstring traces;
    if (m_keyCopy.Exists()) traces += L"密钥副本\n" + m_keyCopy.path() + L"\n";
    GenerationRecord record(m_settings.folder());
    if (std::optional<Generation> recorded = record.Read())
        traces += L"第 " + std::to_wstring(recorded->number) + L" 代元数据的记录（" + record.Location() + L"）";
    if (!traces.empty()) throw Explained(AreaError(Failure::AreaMissing, m_settings.metadataPath(), 0, traces));
}

void Area::RequireArea(const std::wstring& full) const {
    if (MetadataExists()) return;
    DWORD code = GetLastError();
    if (Folder::Exists(m_settings.folder())) RefuseOverTraces();
    std::wstring detail = full.empty() ? std::wstring() : L"文件\n" + full + L"\n未改动";
    throw AreaError(Failure::NoArea, m_settings.folder(), code, detail);
}

AreaMetadata Area::Load() const {
    RequireArea({});
    AreaLock lock(m_settings.folder());
    return LoadUnlocked();
}

AreaMetadata Area::LoadUnlocked() const {
    const std::wstring path = m_settings.metadataPath();
    RequireArea({});
    AreaMetadata metadata = [&] {
        try {
            return ParseAndCheck(path);
        } catch (const AreaError& error) {
            throw Explained(error);
        }
    }();
    TempFile::RemoveLeftovers(m_settings.folder(), NamesOf(metadata));
    return metadata;
}

AreaMetadata Area::ParseAndCheck(const std::wstring& path) const {
    File file = File::OpenRead(path);
    std::uint64_t size = file.Size();
    if (size > kMaxMetadataSize) throw AreaError(Failure::AreaDamaged, path, ERROR_INVALID_DATA, L"文件过大");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (file.Read(bytes) != bytes.size())
        throw AreaError(Failure::AreaDamaged, path, ERROR_HANDLE_EOF, L"元数据不完整");
    AreaMetadata metadata = AreaMetadata::Parse(bytes, path);
    CheckGeneration(metadata);
    return metadata;
}

// The record outside the area knows the latest generation written: an older file is a copy put back.
void Area::CheckGeneration(const AreaMetadata& metadata) const {
    GenerationRecord record(m_settings.folder());
    std::optional<Generation> recorded = record.Read();
    if (recorded && recorded->id != metadata.id())
        throw AreaError(Failure::AreaRolledBack, m_settings.metadataPath(), 0,
                        L"它属于另一个加密区，不是此处记录的加密区");
    if (recorded && recorded->number > metadata.generation())
        throw AreaError(Failure::AreaRolledBack, m_settings.metadataPath(), 0,
                        L"它是第 " + std::to_wstring(metadata.generation()) + L" 代，最新的是第 " +
                            std::to_wstring(recorded->number) + L" 代");
    // Newer than the record: a kill came between the save and its record.
    if (!recorded || recorded->number < metadata.generation()) record.Write({metadata.id(), metadata.generation()});
}

AreaMetadata Area::Update(const std::wstring& full, const Change& change) const {
    RequireArea(full);
    AreaLock lock(m_settings.folder());
    AreaMetadata metadata = LoadUnlocked();
    if (change(metadata)) Save(metadata);
    return metadata;
}

// Under the lock. The record follows the file: a kill between them leaves a file newer than its record.
void Area::Save(AreaMetadata& metadata) const {
    metadata.NextGeneration();
    TempFile temp(m_settings.metadataPath(), NamesOf(metadata));
    temp.file().Write(metadata.Serialize());
    temp.ReplaceTarget(temp.file().Stamp());
    GenerationRecord(m_settings.folder()).Write({metadata.id(), metadata.generation()});
}

bool Area::IsOurs(const std::wstring& full, const AreaId& id) const {
    try {
        std::optional<AreaId> owner = FileCipher::EncryptedAreaOf(full);
        return owner && *owner == id;
    } catch (const AreaError&) {
        return true;  // unreadable now: it may still need the key, so it counts as ours
    }
}

// Whatever the spelling (capitals, \\?\, another drive letter, a link to the folder): the final paths compare.
void Area::RefuseAreaFile(const PathIdentity& target) const {
    if (!Folder::Exists(m_settings.folder())) return;
    if (target.IsIn(PathIdentity::Of(m_settings.folder()))) throw AreaError(Failure::AreaFile, target.finalPath());
}

// The file is known to the area for the whole call: listed before it changes (a kill may leave
// a listed plain file, never an unlisted encrypted one) and held as a call in progress until it is done.
void Area::Encrypt(const std::wstring& path) const {
    PathIdentity target = FileCipher::CheckTarget(path);
    const std::wstring& full = target.finalPath();
    RefuseAreaFile(target);
    RequireArea(full);
    CallInProgress call(m_settings.folder(), full);
    AreaMetadata metadata = Update(full, [&](AreaMetadata& latest) { return latest.AddToIndex(full); });
    FileCipher cipher(metadata.key(), metadata.id());
    TempFile::RemoveLeftovers(PathName::Parent(full), cipher.names());
    TestHook::At(L"listed");
    try {
        cipher.EncryptInPlace(full);
    } catch (const AreaError&) {
        // A file already encrypted by this area stays listed; any other is forgotten again.
        try {
            if (!IsOurs(full, metadata.id()))
                Update(full, [&](AreaMetadata& latest) { return latest.RemoveFromIndex(full); });
        } catch (const AreaError&) {
        }
        throw;
    }
}

AreaKey Area::KeyWithoutMetadata(const AreaError& why) const {
    if (!m_keyCopy.Exists()) throw why;
    try {
        return m_keyCopy.Read();
    } catch (const AreaError&) {
        throw why;
    }
}

Area::DecryptionKey Area::KeyFor(const std::wstring& full) const {
    try {
        AreaMetadata metadata = Update(full, [&](AreaMetadata& latest) {
            // A file of this area met unlisted is listed again before it changes.
            return IsOurs(full, latest.id()) && latest.AddToIndex(full);
        });
        return {AreaKey{metadata.id(), metadata.key()}, true};
    } catch (const AreaError& error) {
        // An unusable index never locks a file out: the key copy still decrypts it.
        if (!IsUnusableMetadata(error)) throw;
        return {KeyWithoutMetadata(error), false};
    }
}

Area::Notice Area::Decrypt(const std::wstring& path) const {
    PathIdentity target = FileCipher::CheckTarget(path);
    const std::wstring& full = target.finalPath();
    RefuseAreaFile(target);
    if (!Folder::Exists(m_settings.folder())) RequireArea(full);
    CallInProgress call(m_settings.folder(), full);
    DecryptionKey key = KeyFor(full);
    FileCipher cipher(key.key.key, key.key.id);
    TempFile::RemoveLeftovers(PathName::Parent(full), cipher.names());
    TestHook::At(L"listed");
    cipher.DecryptInPlace(full);
    TestHook::At(L"before-unlist");
    if (!key.indexed) return std::nullopt;
    return Unlist(full);
}

// Unlisted only after the plain result has replaced the file, and only when what is at the
// path now is plain. The file is decrypted whatever happens here, and the text says so.
Area::Notice Area::Unlist(const std::wstring& full) const {
    try {
        Update(full, [&](AreaMetadata& latest) { return IsPlain(full) && latest.RemoveFromIndex(full); });
    } catch (const AreaError& error) {
        return AreaError(Failure::IndexNotUpdated, full, error.systemCode(), L"处理\n" + error.path() + L"\n时出错");
    }
    return std::nullopt;
}

bool Area::LinkPointsHere() const {
    std::optional<std::wstring> target = Junction::TargetOf(m_settings.linkPath());
    return target && PathIdentity::SamePath(*target, m_settings.folder());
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

void Area::CheckOnlyOurFiles(const AreaMetadata& metadata) const {
    TempName names = NamesOf(metadata);
    for (const std::wstring& name : Folder::Entries(m_settings.folder()))
        if (!IsAreaFileName(name) && !names.IsOurs(name))
            throw AreaError(Failure::AreaNotEmpty, m_settings.folder(), ERROR_DIR_NOT_EMPTY, name);
}

void Area::Delete() const {
    RequireArea({});
    {
        AreaLock lock(m_settings.folder());
        // Held to the end: a call that starts meanwhile waits, and then finds no area.
        LockFile calls(m_settings.folder());
        if (!CallInProgress::NoneRunning(calls)) throw AreaError(Failure::CallsRunning, m_settings.folder());
        AreaMetadata metadata = LoadUnlocked();
        std::vector<std::wstring> encrypted = StillEncrypted(metadata);
        if (!encrypted.empty())
            throw AreaError(Failure::FilesStillEncrypted, encrypted.front(), 0, std::to_wstring(encrypted.size()));
        CheckOnlyOurFiles(metadata);
        // The record goes first and the metadata last: a kill midway leaves an area that loads and deletes again.
        GenerationRecord(m_settings.folder()).Erase();
        RemoveFolderFiles();
    }
    if (LinkPointsHere()) Junction::Remove(m_settings.linkPath());
    RemoveFolder();
    // The visitor folder goes only when empty: whatever a visitor left there stays.
    RemoveDirectoryW(AreaSettings::kVisitFolder);
}

void Area::RemoveFile(const std::wstring& name) const {
    std::wstring path = PathName::Join(m_settings.folder(), name);
    if (!DeleteFileW(PathName::ForApi(path).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        throw AreaError(Failure::System, path, GetLastError());
}

// Under the lock: everything but the lock file, the metadata last.
void Area::RemoveFolderFiles() const {
    for (const std::wstring& name : Folder::Entries(m_settings.folder()))
        if (name != AreaSettings::kMetadataName && name != AreaLock::kName) RemoveFile(name);
    RemoveFile(AreaSettings::kMetadataName);
}

void Area::RemoveFolder() const {
    RemoveFile(AreaLock::kName);
    const std::wstring& folder = m_settings.folder();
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
