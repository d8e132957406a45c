// The encrypted area: a per-user folder with its metadata file, the files
// encrypted with its key, and the junction that links to it.
#pragma once

#include "AreaMetadata.h"
#include "AreaSettings.h"

#include <string>
#include <vector>

namespace reflib {

class Area {
public:
    explicit Area(AreaSettings settings);

    // Creates the folder and the metadata when missing; checks them when present.
    void Create() const;
    // Throws NoArea when there is none yet, AreaDamaged when the metadata does not check.
    AreaMetadata Load() const;
    void Encrypt(const std::wstring& path) const;
    void Decrypt(const std::wstring& path) const;
    void CreateLink() const;
    // Refuses while files of the index are still encrypted with the area's key.
    void Delete() const;
    // The area folder, and the link when it points at the area.
    std::vector<std::wstring> RootPaths() const;

private:
    bool MetadataExists() const;
    // Load, with the file a missing area stops named in the refusal.
    AreaMetadata LoadFor(const std::wstring& full) const;
    bool LinkPointsHere() const;
    void Save(const AreaMetadata& metadata) const;
    std::vector<std::wstring> StillEncrypted(const AreaMetadata& metadata) const;
    void CheckOnlyOurFiles() const;
    void RemoveFolder() const;

    AreaSettings m_settings;
};

}  // namespace reflib
