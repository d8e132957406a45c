/*
 * Thin wrappers over the Win32 file calls: OpenFile yields an owning handle that is empty on
 * failure, ReadFileBytes reads a file up to a byte limit, and AppendToFile adds bytes at the
 * file's end and flushes them.
 */
#include "Files.h"

#include <algorithm>

UniqueKernelHandle OpenFile(const std::wstring& path, DWORD access, DWORD disposition) {
    HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW fails with INVALID_HANDLE_VALUE rather than null, so it is turned into null and
    // callers can test the result with !file.
    return UniqueKernelHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

std::optional<std::string> ReadFileBytes(const std::wstring& path, std::size_t maxBytes, DWORD& error) {
    UniqueKernelHandle file = OpenFile(path, GENERIC_READ, OPEN_EXISTING);
    if (!file) {
        error = GetLastError();
        return std::nullopt;
    }
    std::string bytes;
    char chunk[65536];
    while (bytes.size() < maxBytes) {
        // Each read asks for one 64 KiB chunk at most, and never more than the limit leaves: with
        // maxBytes 100000, it reads 65536 and then 34464.
        DWORD wanted = static_cast<DWORD>(std::min(sizeof chunk, maxBytes - bytes.size()));
        DWORD read = 0;
        if (!ReadFile(file.get(), chunk, wanted, &read, nullptr)) {
            error = GetLastError();
            return std::nullopt;
        }
        // Zero bytes read is the end of the file, so a file shorter than maxBytes ends the loop
        // here.
        if (read == 0) break;
        bytes.append(chunk, read);
    }
    return bytes;
}

bool AppendToFile(const std::wstring& path, std::string_view bytes) {
    UniqueKernelHandle file = OpenFile(path, FILE_APPEND_DATA, OPEN_ALWAYS);
    if (!file) return false;
    DWORD written = 0;
    bool ok = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    // The flush runs even after a failed or short write, and success needs both the write and the
    // flush.
    return FlushFileBuffers(file.get()) && ok;
}
