// An executable loaded as data only, so its resources can be read without running any of its code.
#pragma once

#include "common/UniqueHandle.h"

#include <windows.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace resource_check {

// A resource type or name as text: "#24" for an ordinal, the name itself otherwise.
std::wstring ResourceIdText(LPCWSTR id);

struct ResourceKey {
    std::wstring type;
    std::wstring name;
    LANGID language;
};

class ResourceModule {
public:
    explicit ResourceModule(const wchar_t* path);

    // The resource's bytes, or nothing when no resource has exactly this type, name and language.
    std::optional<std::span<const std::byte>> Find(LPCWSTR type, LPCWSTR name, LANGID language) const;
    // Names of one type, in the order the system enumerates them.
    std::vector<std::wstring> Names(LPCWSTR type) const;
    std::vector<LANGID> Languages(LPCWSTR type, LPCWSTR name) const;
    // Every type, name and language the module holds.
    std::vector<ResourceKey> All() const;

private:
    std::vector<std::wstring> Types() const;

    UniqueModule module_;
};

}  // namespace resource_check
