// Waiting on another process: poll with a deadline, never a fixed sleep.
#pragma once

#include <windows.h>

#include <chrono>

inline constexpr std::chrono::milliseconds kDefaultWait{15000};

// Handles messages sent to this thread's windows while it waits (another
// process may be calling a window the test made).
inline void PumpMessages(DWORD milliseconds) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// True as soon as the condition holds; false when the deadline passed first.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = kDefaultWait) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        PumpMessages(20);
    }
}
