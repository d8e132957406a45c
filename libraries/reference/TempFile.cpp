#include "TempFile.h"

#include "AreaError.h"
#include "PathName.h"
#include "Random.h"

#include <array>
#include <cwchar>

namespace reflib {

namespace {

constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::wstring RandomName() {
    std::array<std::uint8_t, 8> bytes{};
    Random::Fill(bytes);
    std::wstring name = L"~brk";
    for (std::uint8_t byte : bytes) {
        wchar_t digits[3];
        std::swprintf(digits, 3, L"%02x", byte);
        name += digits;
    }
    return name + L".tmp";
}

}  // namespace

File TempFile::CreateBeside(const std::wstring& target) {
    std::wstring folder = PathName::Parent(target);
    for (int attempt = 0;; ++attempt) {
        try {
            File file = File::CreateNew(PathName::Join(folder, RandomName()));
            // If the process dies before the replace, the system removes the half-written file.
            file.SetDeleteOnClose(true);
            return file;
        } catch (const AreaError& error) {
            if (error.systemCode() != ERROR_FILE_EXISTS || attempt == 3) throw;
        }
    }
}

TempFile::TempFile(const std::wstring& target) : m_target(target), m_file(CreateBeside(target)) {}

TempFile::~TempFile() {
    if (m_replaced) return;
    // Still marked delete-on-close unless the replace had begun: closing removes it, and
    // DeleteFileW covers the case where the mark had been cleared already.
    std::wstring path = m_file.path();
    try {
        m_file.Close();
    } catch (const AreaError&) {
    }
    std::wstring apiPath = PathName::ForApi(path);
    SetFileAttributesW(apiPath.c_str(), FILE_ATTRIBUTE_NORMAL);  // a carried read-only bit would block the delete
    DeleteFileW(apiPath.c_str());
}

void TempFile::ReplaceTarget(const FileStamp& stamp) {
    m_file.Flush();
    m_file.SetTimes(stamp);
    m_file.SetDeleteOnClose(false);
    m_file.Close();
    std::wstring temp = PathName::ForApi(m_file.path());
    if (!SetFileAttributesW(temp.c_str(), stamp.attributes & kCarriedAttributes ? stamp.attributes & kCarriedAttributes
                                                                                : FILE_ATTRIBUTE_NORMAL))
        throw AreaError(Failure::System, m_target, GetLastError());
    if (!MoveFileExW(temp.c_str(), PathName::ForApi(m_target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw AreaError(Failure::System, m_target, GetLastError());
    m_replaced = true;
}

}  // namespace reflib
