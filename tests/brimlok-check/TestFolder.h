// A new folder under the temporary folder for one test, removed with everything in it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Writes the bytes as they are and returns the file's path.
    std::filesystem::path Write(const std::wstring& name, std::string_view bytes) const;

private:
    std::filesystem::path m_path;
};
