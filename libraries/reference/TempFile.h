// A temporary file beside a target, that either replaces the target whole or
// disappears: a crash or a failure leaves the target as it was.
#pragma once

#include "File.h"
#include "TempName.h"

#include <string>

namespace reflib {

class TempFile {
public:
    // Creates a file of a name from names in the target's folder (same volume, so the
    // replace is a rename), opened for this process alone: it may hold plaintext.
    TempFile(const std::wstring& target, const TempName& names);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    File& file() { return m_file; }
    // Makes the result durable, carries over the stamp, and renames it over the target in one step.
    void ReplaceTarget(const FileStamp& stamp);

    // Removes temporary files of ours that a killed process left in folder. Only
    // a file nobody holds open qualifies: by the order of ReplaceTarget such a file
    // is a finished copy whose rename never happened, so its target is still whole.
    // Only names whose tag checks are the library's: a user's file of that shape stays.
    static void RemoveLeftovers(const std::wstring& folder, const TempName& names);

private:
    static File CreateBeside(const std::wstring& target, const TempName& names);
    // The steps of ReplaceTarget, in the order that keeps the target whole at every instant.
    void MakeDurable();
    void KeepAfterClose();
    void RenameOverTarget();

    std::wstring m_target;
    File m_file;
    bool m_replaced = false;
};

}  // namespace reflib
