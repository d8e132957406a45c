// An open file handle, owned, read and written whole-buffer at a time.
#pragma once

#include "ByteSink.h"
#include "ByteSource.h"
#include "common/UniqueHandle.h"

#include <cstdint>
#include <string>

namespace reflib {

// What an in-place rewrite carries over from the original.
struct FileStamp {
    DWORD attributes = 0;
    FILETIME creation{};
    FILETIME lastAccess{};
    FILETIME lastWrite{};
};

class File final : public ByteSource, public ByteSink {
public:
    // Readers may share it; nobody writes it while we read.
    static File OpenRead(const std::wstring& path);
    // For this process alone, and refused at once (sharing violation) when any other
    // handle is open: one that shares deletion would still block the replace at the end.
    static File OpenToReplace(const std::wstring& path);
    // A new file; fails when one exists.
    static File CreateNew(const std::wstring& path);

    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> data) override;
    void Rewind();
    void Flush();
    std::uint64_t Size() const;
    FileStamp Stamp() const;
    // Times and the carried attributes, through the open handle.
    void SetStamp(const FileStamp& stamp);
    // Marks the file to vanish when the handle closes, or clears the mark.
    void SetDeleteOnClose(bool remove);
    // Renames the open file over target in one step (the handle stays open).
    void RenameOver(const std::wstring& target);
    void Close();

    const std::wstring& path() const { return m_path; }
    HANDLE handle() const { return m_handle.get(); }

private:
    File(HANDLE handle, std::wstring path);

    UniqueKernelHandle m_handle;
    std::wstring m_path;
};

}  // namespace reflib
