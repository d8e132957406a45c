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

    explicit GenerationRecord(const std::wstring& folder);

    std::optional<Generation> Read() const;
    void Write(const Generation& generation) const;
    void Erase() const;
    // Where the record is, for the texts that tell the user how to recover.
    std::wstring Location() const;

private:
    std::wstring m_name;
};

}  // namespace reflib
