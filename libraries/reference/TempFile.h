// A temporary file beside a target, that either replaces the target whole or
// disappears: a crash or a failure leaves the target as it was.
#pragma once

#include "File.h"

#include <string>

namespace reflib {

class TempFile {
public:
    // Creates "~brk<random>.tmp" in the target's folder (same volume, so the replace is a rename).
    explicit TempFile(const std::wstring& target);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    File& file() { return m_file; }
    // Makes the result durable, carries over the stamp, and renames it over the target in one step.
    void ReplaceTarget(const FileStamp& stamp);

    // Removes temporary files of ours that a killed process left in folder. Only
    // a file nobody holds open qualifies: by the order of ReplaceTarget such a file
    // is a finished copy whose rename never happened, so its target is still whole.
    static void RemoveLeftovers(const std::wstring& folder);
    static bool IsOurName(const std::wstring& name);

private:
    static File CreateBeside(const std::wstring& target);
    // The steps of ReplaceTarget, in the order that keeps the target whole at every instant.
    void MakeDurable();
    void KeepAfterClose();
    void RenameOverTarget();

    std::wstring m_target;
    File m_file;
    bool m_replaced = false;
};

}  // namespace reflib
