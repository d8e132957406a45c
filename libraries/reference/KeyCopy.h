// A second, separate copy of the sealed area key ("area.key"), written once when
// the area is made: a damaged or rolled-back metadata file still lets every file
// be decrypted, and its presence shows that an area existed here.
#pragma once

#include "AreaId.h"
#include "AreaMetadata.h"
#include "WipingAllocator.h"

#include <string>

namespace reflib {

struct AreaKey {
    AreaId id{};
    SecureBytes key;
};

class KeyCopy {
public:
    static constexpr wchar_t kName[] = L"area.key";
    static constexpr std::uint16_t kVersion = 1;

    explicit KeyCopy(const std::wstring& folder);

    bool Exists() const;
    // Written beside the metadata through a temporary file, like every replace.
    void Write(const AreaMetadata& metadata) const;
    // Throws AreaDamaged when it does not open for this user.
    AreaKey Read() const;
    const std::wstring& path() const { return m_path; }

private:
    std::wstring m_path;
};

}  // namespace reflib
