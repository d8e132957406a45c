// Where the area and its link live: per user by default, moved by environment
// variables (tests and developers never touch a real area).
#pragma once

#include <string>

namespace reflib {

class AreaSettings {
public:
    static constexpr wchar_t kFolderVariable[] = L"BRIMLOK_AREA_DIR";
    static constexpr wchar_t kLinkVariable[] = L"BRIMLOK_JUNCTION_PATH";
    static constexpr wchar_t kMetadataName[] = L"area.brimlok";

    // Read afresh at every call: a test may change the variables between calls.
    static AreaSettings FromEnvironment();

    const std::wstring& folder() const { return m_folder; }
    const std::wstring& linkPath() const { return m_linkPath; }
    std::wstring metadataPath() const;

private:
    AreaSettings(std::wstring folder, std::wstring linkPath);

    std::wstring m_folder;
    std::wstring m_linkPath;
};

}  // namespace reflib
