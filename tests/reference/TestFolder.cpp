/*
 * Creates a uniquely named scratch folder under the temporary folder and removes it, with
 * everything in it, on destruction. Static helpers read, write, list and test paths for the tests.
 * Reads share the file fully and writes share nothing.
 */
#include "TestFolder.h"

#include <windows.h>

#include <stdexcept>

namespace reftest {

TestFolder::TestFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    // Shared across all instances in the process, so two folders made in the same tick still get
    // different names.
    static unsigned counter = 0;
    for (;;) {
        // Wine reuses process ids: the start time keeps the name apart from an earlier process's.
        m_path = std::wstring(temp) + L"reftest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter);
        // Only a name clash is retried; any other failure throws.
        if (CreateDirectoryW(m_path.c_str(), nullptr)) return;
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create a test folder");
    }
}

TestFolder::~TestFolder() { RemoveTree(m_path); }

// Works depth-first, emptying each directory before removing it; a missing path does nothing.
void TestFolder::RemoveTree(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // Clears read-only and other attributes so DeleteFileW is not refused.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
        return;
    }
    // A junction is removed itself, never followed.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = found.cFileName;
                if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
    }
    // On a junction this removes only the link itself.
    RemoveDirectoryW(path.c_str());
}

std::vector<std::wstring> TestFolder::NamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

std::vector<std::uint8_t> TestFolder::ReadAll(const std::wstring& path) {
    // Full sharing lets a file be read while another handle holds it open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a test file");
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        // Reads at most 16 MiB per call, since ReadFile takes a DWORD count; a failed or empty
        // read ends the loop, and the resize keeps only the bytes actually read.
        if (!ReadFile(file, bytes.data() + done,
                      static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 24)), &got, nullptr) ||
            got == 0)
            break;
        done += got;
    }
    CloseHandle(file);
    bytes.resize(done);
    return bytes;
}

void TestFolder::WriteAll(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    // CREATE_ALWAYS truncates an existing file, and a share mode of 0 keeps others out until the
    // handle is closed.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create a test file");
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done,
                       static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 24)), &written, nullptr))
            break;
        done += written;
    }
    CloseHandle(file);
    // A failed WriteFile leaves done short, which is reported here after the handle is closed.
    if (done != bytes.size()) throw std::runtime_error("cannot write a test file");
}

bool TestFolder::Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace reftest
