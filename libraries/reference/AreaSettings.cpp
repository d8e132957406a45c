/*
 * Finds the area folder and its link path. Each comes from its environment variable, made
 * absolute; when the variable is unset or empty, a default name under the user's local application
 * data folder is used instead.
 */
#include "AreaSettings.h"

#include "AreaError.h"
#include "PathName.h"
#include "common/EnvironmentVariable.h"

#include <windows.h>
#include <shlobj.h>

#include <memory>
#include <utility>

namespace reflib {

namespace {

void FreeTaskMemory(wchar_t* memory) { CoTaskMemFree(memory); }

std::wstring LocalAppData() {
    wchar_t* path = nullptr;
    HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path);
    // The unique_ptr frees the buffer whether the call succeeds or fails.
    std::unique_ptr<wchar_t, decltype(&FreeTaskMemory)> owner(path, &FreeTaskMemory);
    // The low 16 bits of the HRESULT become the system code.
    if (FAILED(result)) throw AreaError(Failure::System, L"%LOCALAPPDATA%", static_cast<DWORD>(result & 0xFFFF));
    return path;
}

std::wstring Setting(const wchar_t* variable, const wchar_t* defaultName) {
    std::wstring value = EnvironmentVariable(variable);
    if (value.empty()) return PathName::Join(PathName::Join(LocalAppData(), L"Brimlok"), defaultName);
    std::wstring full = PathName::Full(value);
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    return full;
}

}  // namespace

AreaSettings::AreaSettings(std::wstring folder, std::wstring linkPath)
    : m_folder(std::move(folder)), m_linkPath(std::move(linkPath)) {}

AreaSettings AreaSettings::FromEnvironment() {
    return AreaSettings(Setting(kFolderVariable, L"Area"), Setting(kLinkVariable, L"AreaLink"));
}

std::wstring AreaSettings::metadataPath() const { return PathName::Join(m_folder, kMetadataName); }

}  // namespace reflib
