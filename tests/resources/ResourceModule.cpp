/*
 * Opens an executable as a data image and reads its resources through the Win32 resource API. Each
 * enumeration passes a vector in the callback context and turns every id into owned text. All()
 * nests the three enumerations into one flat list of keys. Find returns a span into the module's
 * loaded image, so the span is usable only while this ResourceModule is alive.
 */
#include "ResourceModule.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace resource_check {

namespace {

// context is the address of the caller's vector. Returning TRUE continues the enumeration.
BOOL CALLBACK CollectType(HMODULE, LPWSTR type, LONG_PTR context) {
    reinterpret_cast<std::vector<std::wstring>*>(context)->push_back(ResourceIdText(type));
    return TRUE;
}

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR context) {
    reinterpret_cast<std::vector<std::wstring>*>(context)->push_back(ResourceIdText(name));
    return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR context) {
    reinterpret_cast<std::vector<LANGID>*>(context)->push_back(language);
    return TRUE;
}

}  // namespace

// Integer ids become "#n": MAKEINTRESOURCEW(128) gives "#128". The resource functions accept that
// string form as the same id, so All can pass names back through c_str().
std::wstring ResourceIdText(LPCWSTR id) {
    if (IS_INTRESOURCE(id)) return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(id));
    return id;
}

// Loads the file as a data and image resource without running it, so an executable of the other
// bitness can still be read. Throws with GetLastError when loading fails.
ResourceModule::ResourceModule(const wchar_t* path)
    : module_(LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {
    if (!module_)
        throw std::runtime_error("cannot load the executable as data, error " + std::to_string(GetLastError()));
}

std::optional<std::span<const std::byte>> ResourceModule::Find(LPCWSTR type, LPCWSTR name, LANGID language) const {
    // FindResourceExW falls back to related languages; only an exact match counts here.
    const auto languages = Languages(type, name);
    // Returns nullopt when the exact language is not among the resource's languages, which also
    // covers a resource that does not exist.
    if (std::find(languages.begin(), languages.end(), language) == languages.end()) return std::nullopt;
    HRSRC info = FindResourceExW(module_.get(), type, name, language);
    if (info == nullptr) return std::nullopt;
    HGLOBAL loaded = LoadResource(module_.get(), info);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    // A failed load or lock also gives nullopt rather than an error.
    if (data == nullptr) return std::nullopt;
    // The length comes from SizeofResource. The bytes are not copied.
    return std::span(static_cast<const std::byte*>(data), SizeofResource(module_.get(), info));
}

std::vector<std::wstring> ResourceModule::Types() const {
    std::vector<std::wstring> types;
    EnumResourceTypesW(module_.get(), CollectType, reinterpret_cast<LONG_PTR>(&types));
    return types;
}

std::vector<std::wstring> ResourceModule::Names(LPCWSTR type) const {
    std::vector<std::wstring> names;
    EnumResourceNamesW(module_.get(), type, CollectName, reinterpret_cast<LONG_PTR>(&names));
    return names;
}

std::vector<LANGID> ResourceModule::Languages(LPCWSTR type, LPCWSTR name) const {
    std::vector<LANGID> languages;
    EnumResourceLanguagesW(module_.get(), type, name, CollectLanguage, reinterpret_cast<LONG_PTR>(&languages));
    return languages;
}

std::vector<ResourceKey> ResourceModule::All() const {
    std::vector<ResourceKey> keys;
    for (const auto& type : Types()) {
        // The type and name texts are passed back in their "#n" or string form.
        for (const auto& name : Names(type.c_str())) {
            for (LANGID language : Languages(type.c_str(), name.c_str())) keys.push_back({type, name, language});
        }
    }
    return keys;
}

}  // namespace resource_check
