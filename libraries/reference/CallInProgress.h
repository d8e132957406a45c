// An encrypt or decrypt known to the area for its whole run, in every process:
// it holds the area's call byte shared (a delete needs it exclusive, so it
// refuses meanwhile) and its file's byte exclusive (two calls on one file take
// turns, so neither undoes what the other did between its steps). Locks, not
// marks written to disk: a call that dies takes its mark with it.
#pragma once

#include "LockFile.h"

#include <string>

namespace reflib {

class CallInProgress {
public:
    // Waits (bounded) for a delete or another call on the same file to finish.
    // Throws NoArea when the area was deleted while it waited.
    CallInProgress(const std::wstring& folder, const std::wstring& finalPath);

    // For a delete: true, and every later call waits, when no call is running.
    static bool NoneRunning(LockFile& lock);

private:
    LockFile m_lock;
};

}  // namespace reflib
