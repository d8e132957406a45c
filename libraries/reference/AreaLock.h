// An exclusive lock on the area's metadata, across threads and processes: every
// load-change-save of the metadata holds it, so no change is lost to another's.
#pragma once

#include "LockFile.h"

#include <string>

namespace reflib {

class AreaLock {
public:
    static constexpr const wchar_t* kName = LockFile::kName;

    // Waits (bounded) until no other holder remains; throws AreaBusy after the wait.
    explicit AreaLock(const std::wstring& folder);

private:
    LockFile m_file;
};

}  // namespace reflib
