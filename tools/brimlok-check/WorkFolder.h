// The checker's own folder for its files and its children's reports: in a
// folder of the checker's choice, not the user's temporary folder, so a run
// meets the same paths on every machine (`--work-dir` chooses another).
#pragma once

#include <string>

class WorkFolder {
public:
    static constexpr wchar_t kDefaultParent[] = L"C:\\brimlok-check-work";

    // Throws SystemError, naming the parent, when no folder can be made.
    explicit WorkFolder(const std::wstring& parent);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::wstring& Path() const { return m_path; }
    // Removes it now, and the default parent too when nothing else is left in it; whether it is gone.
    bool Remove() const;

private:
    std::wstring m_parent;
    std::wstring m_path;
};
