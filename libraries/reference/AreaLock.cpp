#include "AreaLock.h"

#include "AreaError.h"
#include "PathName.h"

#include <windows.h>

namespace reflib {

namespace {

// Opened by every holder at once; the byte-range lock, not the share mode, excludes.
HANDLE OpenLockFile(const std::wstring& path) {
    HANDLE handle = CreateFileW(PathName::ForApi(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw AreaError::FromLastError(path);
    return handle;
}

}  // namespace

AreaLock::AreaLock(const std::wstring& folder) : m_path(PathName::Join(folder, kName)), m_file(OpenLockFile(m_path)) {
    ULONGLONG deadline = GetTickCount64() + kWaitMilliseconds;
    // Polled rather than blocking, so the wait stays bounded; holders keep it for one save.
    for (DWORD pause = 1; !TryLock(); pause = pause < 16 ? pause * 2 : pause) {
        if (GetTickCount64() > deadline)
            throw AreaError(Failure::AreaBusy, folder, ERROR_LOCK_VIOLATION, std::to_wstring(kWaitMilliseconds / 1000));
        Sleep(pause);
    }
}

AreaLock::~AreaLock() {
    OVERLAPPED whole{};
    UnlockFileEx(m_file.get(), 0, 1, 0, &whole);
}

bool AreaLock::TryLock() const {
    OVERLAPPED whole{};
    if (LockFileEx(m_file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) return true;
    DWORD code = GetLastError();
    if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) throw AreaError(Failure::System, m_path, code);
    return false;
}

}  // namespace reflib
