/*
 * Gives each test a private area. The constructor points the area and link environment variables
 * into the test's temporary folder. The wrappers call the library's entry points and return the
 * text each one writes. The destructor clears both variables and deletes the generation records
 * the library kept in the registry for that folder.
 */
#include "AreaFixture.h"

#include "GenerationRecord.h"

#include <cwchar>
#include <vector>

namespace reftest {

namespace {

using ErrorText = std::array<wchar_t, brimlok::kErrorTextCapacity>;

// Stops at the capacity when the library wrote no terminator.
std::wstring Measured(const ErrorText& text) { return std::wstring(text.data(), wcsnlen(text.data(), text.size())); }

}  // namespace

AreaFixture::AreaFixture() {
    UseAreaFolder(areaFolder());
    SetEnvironmentVariableW(L"BRIMLOK_JUNCTION_PATH", linkPath().c_str());
}

AreaFixture::~AreaFixture() {
    SetEnvironmentVariableW(L"BRIMLOK_AREA_DIR", nullptr);
    SetEnvironmentVariableW(L"BRIMLOK_JUNCTION_PATH", nullptr);
    ForgetRecordedAreas();
}

// The library records every area's generation for its folder, outside the folder; the test
// folder is removed by hand, so its records go too (a later test may reuse the folder's name).
void AreaFixture::ForgetRecordedAreas() const {
    // When the key cannot be opened, there are no records to forget.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, reflib::GenerationRecord::kKey, 0, KEY_READ | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    std::wstring prefix = m_folder.Path();
    // Record names are matched in upper case, the form in which the recovery tests write them.
    CharUpperBuffW(prefix.data(), static_cast<DWORD>(prefix.size()));
    std::vector<std::wstring> ours;
    std::vector<wchar_t> name(32768);
    for (DWORD index = 0;; ++index) {
        // RegEnumValueW takes the buffer size in and returns the name length, so the length is
        // reset on each pass.
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        std::wstring value(name.data(), length);
        // The trailing backslash keeps a folder such as C:\T\X from matching records under
        // C:\T\X2.
        if (value.rfind(prefix + L"\\", 0) == 0) ours.push_back(value);
    }
    // The values are deleted after the enumeration, because deleting during it shifts the indexes
    // and skips values.
    for (const std::wstring& value : ours) RegDeleteValueW(key, value.c_str());
    RegCloseKey(key);
}

void AreaFixture::UseAreaFolder(const std::wstring& folder) const {
    SetEnvironmentVariableW(L"BRIMLOK_AREA_DIR", folder.c_str());
}

std::wstring AreaFixture::CreateArea() const {
    // The buffer starts zeroed, so a call that writes nothing reads back as empty, which means
    // success.
    ErrorText text{};
    REFERENCE_ENTRY_POINT(m_dll, Brimlok_CreateSafeBox)(text.data(), brimlok::kErrorTextCapacity);
    return Measured(text);
}

std::wstring AreaFixture::CreateLink() const {
    ErrorText text{};
    REFERENCE_ENTRY_POINT(m_dll, Brimlok_CreateJunction)(text.data(), brimlok::kErrorTextCapacity);
    return Measured(text);
}

std::wstring AreaFixture::Encrypt(const std::wstring& path) const {
    ErrorText text{};
    REFERENCE_ENTRY_POINT(m_dll, Brimlok_EncFile)(path.c_str(), text.data(), brimlok::kErrorTextCapacity);
    return Measured(text);
}

std::wstring AreaFixture::Decrypt(const std::wstring& path) const {
    ErrorText text{};
    REFERENCE_ENTRY_POINT(m_dll, Brimlok_DecFile)(path.c_str(), text.data(), brimlok::kErrorTextCapacity);
    return Measured(text);
}

std::wstring AreaFixture::DeleteArea() const {
    ErrorText text{};
    REFERENCE_ENTRY_POINT(m_dll, Brimlok_DeleteSafebox)(text.data(), brimlok::kErrorTextCapacity);
    return Measured(text);
}

std::string AreaFixture::RootPaths() const {
    // Narrow text, measured the same way within its capacity.
    std::string list(brimlok::kRootPathListCapacity, '\0');
    REFERENCE_ENTRY_POINT(m_dll, Brimlok_GetRootPathList)(list.data(), brimlok::kRootPathListCapacity);
    list.resize(strnlen(list.data(), list.size()));
    return list;
}

}  // namespace reftest
