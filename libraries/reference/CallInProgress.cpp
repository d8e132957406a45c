#include "CallInProgress.h"

namespace reflib {

CallInProgress::CallInProgress(const std::wstring& folder, const std::wstring& finalPath) : m_lock(folder) {
    const std::wstring seconds = std::to_wstring(LockFile::kWaitMilliseconds / 1000);
    m_lock.Lock(LockFile::kCallsByte, false, AreaError(Failure::AreaBusy, folder, ERROR_LOCK_VIOLATION, seconds),
                nullptr);
    // A delete that ran while this call waited removed the file this handle locks.
    if (!m_lock.IsCurrent()) throw AreaError(Failure::NoArea, folder, ERROR_FILE_NOT_FOUND);
    m_lock.Lock(LockFile::FileByte(finalPath), true,
                AreaError(Failure::FileBusy, finalPath, ERROR_LOCK_VIOLATION, seconds), L"file-busy");
}

bool CallInProgress::NoneRunning(LockFile& lock) { return lock.TryLock(LockFile::kCallsByte, true); }

}  // namespace reflib
