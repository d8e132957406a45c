// A fresh folder under the temporary folder, removed with all it holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reftest {

class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::wstring& path() const { return m_path; }
    std::wstring operator/(const std::wstring& name) const { return m_path + L"\\" + name; }
    // Names in the folder (one level), for checks that nothing was left behind.
    std::vector<std::wstring> Names() const { return NamesIn(m_path); }
    static std::vector<std::wstring> NamesIn(const std::wstring& folder);

    static std::vector<std::uint8_t> ReadAll(const std::wstring& path);
    static void WriteAll(const std::wstring& path, const std::vector<std::uint8_t>& bytes);
    static bool Exists(const std::wstring& path);

private:
    static void RemoveTree(const std::wstring& path);

    std::wstring m_path;
};

}  // namespace reftest
