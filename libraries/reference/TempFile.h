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
    // Flushes, carries over the stamp, and renames over the target in one step.
    void ReplaceTarget(const FileStamp& stamp);

private:
    static File CreateBeside(const std::wstring& target);

    std::wstring m_target;
    File m_file;
    bool m_replaced = false;
};

}  // namespace reflib
