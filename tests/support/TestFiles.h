// Reading and writing a test's files whole, as bytes (no newline translation).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Throws std::runtime_error when the file cannot be written; its path.
std::wstring WriteFileBytes(const std::wstring& path, std::string_view bytes);
void WriteFileData(const std::wstring& path, const std::vector<std::uint8_t>& bytes);
// Both read with sharing for reading, writing and deleting, so a file another
// process holds open can be read. Empty when the file cannot be opened: tests
// poll for files that appear later.
std::string ReadFileBytes(const std::wstring& path);
// Throws std::runtime_error when the file cannot be opened.
std::vector<std::uint8_t> ReadFileData(const std::wstring& path);
bool FileExists(const std::wstring& path);
