// A new folder under the user's temporary folder, removed with everything in
// it when its owner goes: a test's files, or the checker's scratch work.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TempFolder {
public:
    // Named by the prefix (the tests' own unless a program names its own), the
    // process id, the time since start-up and a counter. Throws
    // SystemError when no folder can be made.
    explicit TempFolder(std::wstring_view prefix = L"tessavo-test-");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return m_path; }
    std::wstring File(std::wstring_view name) const;
    // The names in the folder itself (one level), for checks that nothing was left behind.
    std::vector<std::wstring> Names() const { return NamesIn(m_path); }
    // Removes it now; whether it is gone.
    bool Remove() const;

    // The names in any folder, "." and ".." left out; none when it cannot be read.
    static std::vector<std::wstring> NamesIn(const std::wstring& folder);
    // Removes a file, or a folder with everything in it, read-only files too;
    // a junction or link is removed itself, never followed.
    static void RemoveTree(const std::wstring& path);

private:
    std::wstring m_path;
};
