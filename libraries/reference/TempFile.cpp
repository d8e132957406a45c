#include "TempFile.h"

#include "AreaError.h"
#include "Folder.h"
#include "PathName.h"
#include "Random.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <cwctype>

namespace reflib {

namespace {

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

void TempFile::MakeDurable() { m_file.Flush(); }

// From here a kill leaves the finished copy beside the untouched target; RemoveLeftovers takes it away.
void TempFile::KeepAfterClose() { m_file.SetDeleteOnClose(false); }

void TempFile::RenameOverTarget() {
    m_file.RenameOver(m_target);
    m_replaced = true;
    m_file.Close();
}

void TempFile::ReplaceTarget(const FileStamp& stamp) {
    MakeDurable();
    m_file.SetStamp(stamp);
    KeepAfterClose();
    RenameOverTarget();
}

bool TempFile::IsOurName(const std::wstring& name) {
    constexpr std::size_t kLength = 4 + 16 + 4;
    if (name.size() != kLength || name.rfind(L"~brk", 0) != 0 || name.compare(20, 4, L".tmp") != 0) return false;
    return std::all_of(name.begin() + 4, name.begin() + 20, [](wchar_t c) { return std::iswxdigit(c) != 0; });
}

void TempFile::RemoveLeftovers(const std::wstring& folder) {
    for (const std::wstring& name : Folder::Entries(folder)) {
        if (!IsOurName(name)) continue;
        std::wstring path = PathName::ForApi(PathName::Join(folder, name));
        // Exclusive: a file another call is still writing or renaming is open, and the open fails.
        HANDLE handle = CreateFileW(path.c_str(), DELETE | FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) continue;
        UniqueKernelHandle owner(handle);
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic));
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition));
    }
}

}  // namespace reflib
