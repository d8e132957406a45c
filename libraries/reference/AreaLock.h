// An exclusive lock on the area's metadata, across threads and processes: every
// load-change-save of the metadata holds it, so no change is lost to another's.
#pragma once

#include "common/UniqueHandle.h"

#include <string>

namespace reflib {

class AreaLock {
public:
    static constexpr wchar_t kName[] = L"area.lock";
    static constexpr unsigned kWaitMilliseconds = 60000;

    // Waits (bounded) until no other holder remains; throws AreaBusy after the wait.
    explicit AreaLock(const std::wstring& folder);
    ~AreaLock();
    AreaLock(const AreaLock&) = delete;
    AreaLock& operator=(const AreaLock&) = delete;

private:
    bool TryLock() const;

    std::wstring m_path;
    UniqueKernelHandle m_file;
};

}  // namespace reflib
