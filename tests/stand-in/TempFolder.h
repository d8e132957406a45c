// A new folder under the temporary folder, removed with everything in it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Writes the bytes as they are (no newline translation) and returns the file's path.
    std::filesystem::path Write(const std::wstring& name, std::string_view bytes) const;

private:
    std::filesystem::path m_path;
};
