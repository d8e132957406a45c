// Whole-file reads and writes, with owned handles.
#pragma once

#include "common/UniqueHandle.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Null on failure (GetLastError tells why), never INVALID_HANDLE_VALUE.
UniqueKernelHandle OpenFile(const std::wstring& path, DWORD access, DWORD disposition);
// At most maxBytes from the start of the file; nothing on failure, error set.
std::optional<std::string> ReadFileBytes(const std::wstring& path, std::size_t maxBytes, DWORD& error);
// The whole file; empty when it is missing or cannot be read.
std::string ReadWholeFile(const std::wstring& path);
// Appends and flushes, so the bytes are on disk even if the caller crashes next.
bool AppendToFile(const std::wstring& path, std::string_view bytes);
// Creates the file, or empties it, and writes all of bytes; false on failure, error set.
bool WriteWholeFile(const std::wstring& path, std::string_view bytes);
