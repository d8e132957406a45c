// The encrypted area: a per-user folder with its metadata file, a second copy
// of its sealed key, the files encrypted with its key, and the junction that
// links to it. Every change of the metadata is a load-change-save under the
// area's lock, so calls from several threads and processes lose nothing.
#pragma once

#include "AreaError.h"
#include "AreaMetadata.h"
#include "AreaSettings.h"
#include "KeyCopy.h"
#include "PathIdentity.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace reflib {

class Area {
public:
    explicit Area(AreaSettings settings);

    // What a call that did its work still has to say (a key copy mended, an index not updated).
    using Notice = std::optional<AreaError>;

    // Creates the folder and the metadata for a new area; checks a present one and
    // writes its key copy again when that does not open to the metadata's key.
    // Never makes a new key where an area existed before.
    Notice Create() const;
    // Throws NoArea when there is none yet, AreaDamaged or AreaRolledBack when the metadata is unusable.
    AreaMetadata Load() const;
    void Encrypt(const std::wstring& path) const;
    Notice Decrypt(const std::wstring& path) const;
    void CreateLink() const;
    // Refuses while an encrypt or decrypt runs, or files of the index may still be encrypted with the area's key.
    void Delete() const;
    // The area folder, and the link when it points at the area.
    std::vector<std::wstring> RootPaths() const;

private:
    using Change = std::function<bool(AreaMetadata&)>;
    struct DecryptionKey {
        AreaKey key;
        bool indexed = false;
    };

    bool MetadataExists() const;
    // Throws NoArea (naming the file left unchanged) or AreaMissing when there is no metadata.
    void RequireArea(const std::wstring& full) const;
    AreaMetadata LoadUnlocked() const;
    AreaMetadata ParseAndCheck(const std::wstring& path) const;
    // A refusal over unusable metadata, told whether the key copy opens now.
    AreaError Explained(AreaError error) const;
    bool KeyCopyOpens() const;
    Notice MendKeyCopy(const AreaMetadata& metadata) const;
    void CheckGeneration(const AreaMetadata& metadata) const;
    // Under the lock: the latest metadata, changed and saved when the change says so.
    AreaMetadata Update(const std::wstring& full, const Change& change) const;
    void Save(AreaMetadata& metadata) const;
    void CreateNew() const;
    void RefuseOverTraces() const;
    // The key for decrypting when the metadata cannot be used: the key copy's.
    AreaKey KeyWithoutMetadata(const AreaError& why) const;
    DecryptionKey KeyFor(const std::wstring& full) const;
    Notice Unlist(const std::wstring& full) const;
    void RefuseAreaFile(const PathIdentity& target) const;
    bool IsOurs(const std::wstring& full, const AreaId& id) const;
    std::vector<std::wstring> StillEncrypted(const AreaMetadata& metadata) const;
    void CheckOnlyOurFiles(const AreaMetadata& metadata) const;
    bool LinkPointsHere() const;
    void RemoveFile(const std::wstring& name) const;
    void RemoveFolderFiles() const;
    void RemoveFolder() const;

    AreaSettings m_settings;
    KeyCopy m_keyCopy;
};

}  // namespace reflib
