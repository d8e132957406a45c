/*
 * Wraps CreateFileW, ReadFile and WriteFile for whole-file use. Every function opens its own
 * handle through OpenFile, and the handle closes when it goes out of scope.
 */
#include "Files.h"

#include <algorithm>
#include <cstdint>

UniqueKernelHandle OpenFile(const std::wstring& path, DWORD access, DWORD disposition) {
    // Sharing read, write and delete lets other openers of the same file go on working while this
    // handle is open.
    HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    // Reads in 64 KiB chunks until maxBytes or end of file. For example, with maxBytes 100000 it
    // asks for 65536 and then 34464.
    while (bytes.size() < maxBytes) {
        DWORD wanted = static_cast<DWORD>(std::min(sizeof chunk, maxBytes - bytes.size()));
        DWORD read = 0;
        if (!ReadFile(file.get(), chunk, wanted, &read, nullptr)) {
            error = GetLastError();
            return std::nullopt;
        }
        // A successful read of zero bytes means end of file.
        if (read == 0) break;
        bytes.append(chunk, read);
    }
    return bytes;
}

std::string ReadWholeFile(const std::wstring& path) {
    DWORD error = 0;
    return ReadFileBytes(path, SIZE_MAX, error).value_or(std::string());
}

bool AppendToFile(const std::wstring& path, std::string_view bytes) {
    UniqueKernelHandle file = OpenFile(path, FILE_APPEND_DATA, OPEN_ALWAYS);
    if (!file) return false;
    DWORD written = 0;
    // The bytes are sent in a single write. A short count also counts as failure.
    bool ok = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    // The flush runs even after a failed write. The result is true only when both succeeded.
    return FlushFileBuffers(file.get()) && ok;
}

bool WriteWholeFile(const std::wstring& path, std::string_view bytes) {
    UniqueKernelHandle file = OpenFile(path, GENERIC_WRITE, CREATE_ALWAYS);
    if (!file) return false;
    while (!bytes.empty()) {
        // Each write is capped at 1 GiB so the count fits in a DWORD. The loop then resumes after
        // however many bytes were written.
        DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), wanted, &written, nullptr)) return false;
        bytes.remove_prefix(written);
    }
    return true;
}
