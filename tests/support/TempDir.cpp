/*
 * Creates a uniquely named folder under the system temporary path for one test, removes it
 * recursively on destruction, and writes and reads its files as raw bytes.
 */
#include "TempDir.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempDir::TempDir() {
    wchar_t base[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, base);
    // Shared by every TempDir in the process, so two made within the same tick still differ, as in
    // tessavo-test-1234-98765-1 and tessavo-test-1234-98765-2.
    static std::atomic<unsigned> counter{0};
    for (;;) {
        // Wine reuses process ids: the start time keeps a name from an earlier process's (an area's
        // record outside its folder would otherwise outlive the folder into another test).
        std::wstring candidate = std::wstring(base) + L"tessavo-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            m_path = candidate;
            return;
        }
        // Only a name clash retries, with the next counter value; any other failure throws.
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create a temporary folder");
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a folder that cannot be removed from throwing out of the
    // destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::wstring TempDir::Write(const std::wstring& name, std::string_view bytes) const {
    WriteFileBytes(File(name), std::string(bytes));
    return File(name);
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The trunc flag replaces any earlier content; the stream state checked after the write covers
    // both a failed open and a failed write.
    if (!out) throw std::runtime_error("cannot write a test file");
}

std::string ReadFileBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
