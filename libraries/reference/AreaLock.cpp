/*
 * Takes the exclusive metadata byte of the area folder's lock file as the object is built, or
 * throws AreaBusy.
 */
#include "AreaLock.h"

namespace reflib {

AreaLock::AreaLock(const std::wstring& folder) : m_file(folder) {
    // The detail is the wait in whole seconds: 30000 milliseconds gives 30.
    m_file.Lock(
        LockFile::kMetadataByte, true,
        AreaError(Failure::AreaBusy, folder, ERROR_LOCK_VIOLATION, std::to_wstring(LockFile::kWaitMilliseconds / 1000)),
        nullptr);
}

}  // namespace reflib
