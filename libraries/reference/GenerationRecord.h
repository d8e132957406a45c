// The latest metadata generation written for an area folder, kept outside the
// area (in the user's registry), so an older copy of the metadata is recognised
// and a lost metadata file is not mistaken for a new area.
#pragma once

#include "AreaId.h"

#include <cstdint>
#include <optional>
#include <string>

namespace reflib {

struct Generation {
    AreaId id{};
    std::uint64_t number = 0;
};

class GenerationRecord {
public:
    static constexpr wchar_t kKey[] = L"Software\\Brimlok\\Areas";

    // Named by the folder's final path in upper case, the same for every spelling of
    // it; a record under the spelling itself (as older versions wrote) is read too.
    explicit GenerationRecord(const std::wstring& folder);

    // Throws RecordDamaged for a value of the wrong size or type.
    std::optional<Generation> Read() const;
    void Write(const Generation& generation) const;
    void Erase() const;
    // Where the record is, for the texts that tell the user how to recover.
    std::wstring Location() const { return LocationOf(m_name); }

private:
    std::optional<Generation> ReadValue(const std::wstring& name) const;
    static std::wstring LocationOf(const std::wstring& name);

    std::wstring m_name;
    std::wstring m_spelledName;
};

}  // namespace reflib
