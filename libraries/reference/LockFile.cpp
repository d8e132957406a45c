/*
 * Opens area.lock with every sharing flag and OPEN_ALWAYS, so any holder can open or create it,
 * and excludes through one-byte LockFileEx ranges. TryLock records each byte it takes so the
 * destructor can unlock them. Lock retries TryLock with growing sleeps until kWaitMilliseconds
 * pass. IsCurrent compares the held handle's volume and file index with a fresh open of the path.
 * FileByte maps a path to a byte at or above kFileBytes.
 */
#include "LockFile.h"

#include "PathName.h"
#include "TestHook.h"

#include <windows.h>

#include <algorithm>

namespace reflib {

namespace {

HANDLE OpenLockFile(const std::wstring& path) {
    HANDLE handle = CreateFileW(PathName::ForApi(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw AreaError::FromLastError(path);
    return handle;
}

// Splits the 64-bit offset into OVERLAPPED's halves; kFileBytes (1 << 32) becomes Offset 0,
// OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return overlapped;
}

bool SameFile(HANDLE left, HANDLE right) {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return GetFileInformationByHandle(left, &first) && GetFileInformationByHandle(right, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace

LockFile::LockFile(const std::wstring& folder) : m_path(PathName::Join(folder, kName)), m_file(OpenLockFile(m_path)) {}

LockFile::~LockFile() {
    // Every byte TryLock recorded is unlocked here; a byte taken twice is recorded, and unlocked,
    // twice.
    for (std::uint64_t offset : m_locked) {
        OVERLAPPED overlapped = At(offset);
        UnlockFileEx(m_file.get(), 0, 1, 0, &overlapped);
    }
}

bool LockFile::TryLock(std::uint64_t offset, bool exclusive) {
    OVERLAPPED overlapped = At(offset);
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(m_file.get(), flags, 0, 1, 0, &overlapped)) {
        m_locked.push_back(offset);
        return true;
    }
    DWORD code = GetLastError();
    // A lock violation or pending I/O means another holder has the byte; any other error is a real
    // failure.
    if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) throw AreaError(Failure::System, m_path, code);
    return false;
}

void LockFile::Lock(std::uint64_t offset, bool exclusive, const AreaError& onTimeout, const wchar_t* busyStep) {
    if (TryLock(offset, exclusive)) return;
    TestHook::At(busyStep);
    ULONGLONG deadline = GetTickCount64() + kWaitMilliseconds;
    // Polled rather than blocking, so the wait stays bounded; holders keep it for one step.
    for (DWORD pause = 1; !TryLock(offset, exclusive); pause = std::min<DWORD>(pause * 2, 16)) {
        if (GetTickCount64() > deadline) throw onTimeout;
        Sleep(pause);
    }
}

bool LockFile::IsCurrent() const {
    HANDLE now =
        CreateFileW(PathName::ForApi(m_path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    // A path that no longer opens means the folder no longer names this lock file.
    if (now == INVALID_HANDLE_VALUE) return false;
    UniqueKernelHandle owner(now);
    return SameFile(m_file.get(), now);
}

std::uint64_t LockFile::FileByte(const std::wstring& finalPath) {
    std::wstring upper = finalPath;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    // FNV-1a: two files sharing a byte only wait for each other, nothing more.
    std::uint32_t hash = 2166136261u;
    for (wchar_t unit : upper) {
        // Each UTF-16 unit goes in as two bytes, low first, after upper-casing, so spellings
        // differing in case share a byte.
        hash = (hash ^ static_cast<std::uint32_t>(unit & 0xFF)) * 16777619u;
        hash = (hash ^ static_cast<std::uint32_t>(unit >> 8)) * 16777619u;
    }
    // A 32-bit hash keeps the byte between kFileBytes and 2 × kFileBytes − 1, clear of bytes 0 and
    // 1.
    return kFileBytes + hash;
}

}  // namespace reflib
