/*
 * Makes one folder per test under the system temporary folder, named by process id and a
 * process-wide counter, so test processes run side by side and several folders in one process
 * never share a name; the destructor deletes it with its contents and Write puts files in it.
 */
#include "TestFolder.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

TestFolder::TestFolder() {
    static std::atomic<unsigned> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             (L"brimlok-check-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter));
    // Clears anything a crashed earlier run with the same process id and counter left behind, so
    // each test starts empty.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TestFolder::~TestFolder() {
    // Taking an error_code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TestFolder::Write(const std::wstring& name, std::string_view bytes) const {
    std::filesystem::path path = m_path / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write a test file");
    return path;
}
