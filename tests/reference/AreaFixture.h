// A private area for one test: BRIMLOK_AREA_DIR and BRIMLOK_JUNCTION_PATH point
// into a fresh folder, and the entry points come from the built Brimlok.dll.
#pragma once

#include "ReferenceDll.h"
#include "TestFiles.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace reftest {

class AreaFixture : public testing::Test {
public:
    AreaFixture();
    ~AreaFixture() override;

    std::wstring areaFolder() const { return m_folder.File(L"area"); }
    std::wstring linkPath() const { return m_folder.File(L"link"); }
    std::wstring metadataPath() const { return areaFolder() + L"\\area.brimlok"; }
    std::wstring FilePath(const std::wstring& name) const { return m_folder.File(name); }
    void UseAreaFolder(const std::wstring& folder) const;

    // Each returns the failure text (empty on success), read within the capacity.
    std::wstring CreateArea() const;
    std::wstring CreateLink() const;
    std::wstring Encrypt(const std::wstring& path) const;
    std::wstring Decrypt(const std::wstring& path) const;
    std::wstring DeleteArea() const;
    std::string RootPaths() const;

protected:
    void ForgetRecordedAreas() const;

    TempFolder m_folder;
    ReferenceDll m_dll;
};

}  // namespace reftest
