#include "TempFile.h"

#include "AreaError.h"
#include "Folder.h"
#include "PathName.h"

namespace reflib {

File TempFile::CreateBeside(const std::wstring& target, const TempName& names) {
    std::wstring folder = PathName::Parent(target);
    for (int attempt = 0;; ++attempt) {
        try {
            File file = File::CreateNew(PathName::Join(folder, names.Make()));
            // If the process dies before the replace, the system removes the half-written file.
            file.SetDeleteOnClose(true);
            return file;
        } catch (const AreaError& error) {
            if (error.systemCode() != ERROR_FILE_EXISTS || attempt == 3) throw;
        }
    }
}

TempFile::TempFile(const std::wstring& target, const TempName& names)
    : m_target(target), m_file(CreateBeside(target, names)) {}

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

void TempFile::RemoveLeftovers(const std::wstring& folder, const TempName& names) {
    for (const std::wstring& name : Folder::Entries(folder)) {
        if (!names.IsOurs(name)) continue;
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
