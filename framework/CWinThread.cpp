#include "CWinThread.h"

namespace {

// The one registration of the thread object, made by its constructor.
CWinThread*& ThreadSlot() {
    static CWinThread* thread = nullptr;
    return thread;
}

}  // namespace

CWinThread::CWinThread() { ThreadSlot() = this; }

CWinThread::~CWinThread() {
    if (ThreadSlot() == this) ThreadSlot() = nullptr;
}

CWinThread* AfxGetThread() { return ThreadSlot(); }
