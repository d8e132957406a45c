/*
 * Wraps one Win32 file handle with its path, turning each failed call into an AreaError that names
 * the path. The three openers differ in sharing and rights: reading shares with other readers,
 * while replacing and creating share nothing and take DELETE so the handle itself can later be
 * renamed over a target or marked for deletion. Read and Write loop in capped chunks until done,
 * and RenameOver updates the stored path so later errors name the new one.
 */
#include "File.h"

#include "AreaError.h"
#include "PathName.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace reflib {

namespace {

// Caps a single ReadFile or WriteFile call at 1 GiB so the count fits a DWORD; larger spans take
// several calls.
constexpr DWORD kMaxTransfer = 1u << 30;

}  // namespace

File::File(HANDLE handle, std::wstring path) : m_handle(handle), m_path(std::move(path)) {}

File File::OpenRead(const std::wstring& path) {
    HANDLE handle = CreateFileW(PathName::ForApi(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw AreaError::FromLastError(path);
    return File(handle, path);
}

File File::OpenToReplace(const std::wstring& path) {
    HANDLE handle = CreateFileW(PathName::ForApi(path).c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw AreaError::FromLastError(path);
    return File(handle, path);
}

// CREATE_NEW fails when the path already exists, so an existing file is never overwritten here.
File File::CreateNew(const std::wstring& path) {
    HANDLE handle = CreateFileW(PathName::ForApi(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw AreaError::FromLastError(path);
    return File(handle, path);
}

std::size_t File::Read(std::span<std::uint8_t> buffer) {
    std::size_t total = 0;
    while (total < buffer.size()) {
        DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - total, kMaxTransfer));
        DWORD got = 0;
        if (!ReadFile(m_handle.get(), buffer.data() + total, wanted, &got, nullptr))
            throw AreaError(Failure::System, m_path, GetLastError());
        // Zero bytes with success marks the end of the file; the count so far is returned, and it
        // is less than the buffer only at the end.
        if (got == 0) break;
        total += got;
    }
    return total;
}

void File::Write(std::span<const std::uint8_t> data) {
    while (!data.empty()) {
        DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(data.size(), kMaxTransfer));
        DWORD written = 0;
        if (!WriteFile(m_handle.get(), data.data(), wanted, &written, nullptr))
            throw AreaError(Failure::System, m_path, GetLastError());
        // A partial write moves the span past what was written, and the loop writes the rest.
        data = data.subspan(written);
    }
}

void File::Rewind() {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(m_handle.get(), start, nullptr, FILE_BEGIN))
        throw AreaError(Failure::System, m_path, GetLastError());
}

void File::Flush() {
    if (!FlushFileBuffers(m_handle.get())) throw AreaError(Failure::System, m_path, GetLastError());
}

std::uint64_t File::Size() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_handle.get(), &size)) throw AreaError(Failure::System, m_path, GetLastError());
    return static_cast<std::uint64_t>(size.QuadPart);
}

FileStamp File::Stamp() const {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(m_handle.get(), &information))
        throw AreaError(Failure::System, m_path, GetLastError());
    return FileStamp{information.dwFileAttributes, information.ftCreationTime, information.ftLastAccessTime,
                     information.ftLastWriteTime};
}

void File::SetStamp(const FileStamp& stamp) {
    // Only these attributes carry over; others, such as the compressed or directory bits, are
    // dropped.
    constexpr DWORD kCarried = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO basic{};
    auto asLarge = [](const FILETIME& time) {
        LARGE_INTEGER value{};
        value.LowPart = time.dwLowDateTime;
        value.HighPart = static_cast<LONG>(time.dwHighDateTime);
        return value;
    };
    basic.CreationTime = asLarge(stamp.creation);
    basic.LastAccessTime = asLarge(stamp.lastAccess);
    basic.LastWriteTime = asLarge(stamp.lastWrite);
    // The change time takes the last write time because the stamp holds no change time of its own.
    basic.ChangeTime = basic.LastWriteTime;
    // FILE_ATTRIBUTE_NORMAL stands in when no carried bit is set, since zero here would leave the
    // attributes unchanged; for example, READONLY|ARCHIVE|COMPRESSED sets READONLY|ARCHIVE.
    basic.FileAttributes = stamp.attributes & kCarried ? stamp.attributes & kCarried : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(m_handle.get(), FileBasicInfo, &basic, sizeof(basic)))
        throw AreaError(Failure::System, m_path, GetLastError());
}

void File::SetDeleteOnClose(bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    // False clears a deletion mark set earlier on this same handle.
    disposition.DeleteFile = remove ? TRUE : FALSE;
    if (!SetFileInformationByHandle(m_handle.get(), FileDispositionInfo, &disposition, sizeof(disposition)))
        throw AreaError(Failure::System, m_path, GetLastError());
}

void File::RenameOver(const std::wstring& target) {
    std::wstring name = PathName::ForApi(target);
    // FILE_RENAME_INFO already holds one wchar_t of FileName, so this size leaves room beyond the
    // name; the zeroed vector leaves RootDirectory null, and the length excludes any terminator.
    std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), rename->FileName);
    if (!SetFileInformationByHandle(m_handle.get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
        throw AreaError(Failure::System, target, GetLastError());
    // Set only after the rename succeeded; a failure above names the target but keeps the old
    // path.
    m_path = target;
}

void File::Close() {
    // Released first, so the owner no longer closes the handle even when CloseHandle fails and
    // this throws.
    HANDLE handle = m_handle.release();
    if (handle != nullptr && !CloseHandle(handle)) throw AreaError(Failure::System, m_path, GetLastError());
}

}  // namespace reflib
