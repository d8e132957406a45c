/*
 * Wraps the whole-file helpers for tests: writes throw on failure, and byte vectors are viewed as
 * text on the way out and copied back on the way in.
 */
#include "TestFiles.h"

#include "common/Files.h"

#include <windows.h>

#include <cstdint>
#include <stdexcept>

namespace {

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
    // Views the vector's bytes without copying, so the view lasts only as long as the vector.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::wstring WriteFileBytes(const std::wstring& path, std::string_view bytes) {
    if (!WriteWholeFile(path, bytes)) throw std::runtime_error("cannot write a test file");
    return path;
}

void WriteFileData(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    WriteFileBytes(path, AsText(bytes));
}

std::string ReadFileBytes(const std::wstring& path) { return ReadWholeFile(path); }

std::vector<std::uint8_t> ReadFileData(const std::wstring& path) {
    DWORD error = 0;
    // The three-argument read gives no value when the file cannot be read, and that becomes the
    // exception below.
    std::optional<std::string> bytes = ReadFileBytes(path, SIZE_MAX, error);
    if (!bytes) throw std::runtime_error("cannot open a test file");
    return {bytes->begin(), bytes->end()};
}

// Any attributes count, so a folder of that name also exists here.
bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
