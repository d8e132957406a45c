// The area's lock file "area.lock", opened by every holder at once: byte-range
// locks on it, not its share mode, exclude. Each holder opens its own handle, so
// threads of one process exclude each other too, and a process that dies lets go.
#pragma once

#include "AreaError.h"
#include "common/UniqueHandle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace reflib {

class LockFile {
public:
    static constexpr wchar_t kName[] = L"area.lock";
    static constexpr unsigned kWaitMilliseconds = 60000;
    // Byte 0: the metadata's load-change-save. Byte 1: shared by every encrypt and
    // decrypt while it runs, exclusive for a delete. From kFileBytes on: one byte
    // for each file being rewritten, by a hash of its final path.
    static constexpr std::uint64_t kMetadataByte = 0;
    static constexpr std::uint64_t kCallsByte = 1;
    static constexpr std::uint64_t kFileBytes = 1ull << 32;

    explicit LockFile(const std::wstring& folder);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool TryLock(std::uint64_t offset, bool exclusive);
    // Polls until locked (the wait stays bounded); throws onTimeout after the wait.
    // The test hook step is reached once when the first try finds the byte taken.
    void Lock(std::uint64_t offset, bool exclusive, const AreaError& onTimeout, const wchar_t* busyStep);
    // Still the file the folder names: a delete may have removed it since it was opened.
    bool IsCurrent() const;
    // The byte of a file, the same for every spelling of its final path.
    static std::uint64_t FileByte(const std::wstring& finalPath);

private:
    std::wstring m_path;
    UniqueKernelHandle m_file;
    std::vector<std::uint64_t> m_locked;
};

}  // namespace reflib
