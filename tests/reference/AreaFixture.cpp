#include "AreaFixture.h"

#include <cwchar>

namespace reftest {

namespace {

using ErrorText = std::array<wchar_t, brimlok::kErrorTextCapacity>;

std::wstring Measured(const ErrorText& text) { return std::wstring(text.data(), wcsnlen(text.data(), text.size())); }

}  // namespace

AreaFixture::AreaFixture() {
    UseAreaFolder(areaFolder());
    SetEnvironmentVariableW(L"BRIMLOK_JUNCTION_PATH", linkPath().c_str());
}

AreaFixture::~AreaFixture() {
    SetEnvironmentVariableW(L"BRIMLOK_AREA_DIR", nullptr);
    SetEnvironmentVariableW(L"BRIMLOK_JUNCTION_PATH", nullptr);
}

void AreaFixture::UseAreaFolder(const std::wstring& folder) const {
    SetEnvironmentVariableW(L"BRIMLOK_AREA_DIR", folder.c_str());
}

std::wstring AreaFixture::CreateArea() const {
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
    std::string list(brimlok::kRootPathListCapacity, '\0');
    REFERENCE_ENTRY_POINT(m_dll, Brimlok_GetRootPathList)(list.data(), brimlok::kRootPathListCapacity);
    list.resize(strnlen(list.data(), list.size()));
    return list;
}

}  // namespace reftest
