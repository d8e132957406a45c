// The last word on a fault no guard can catch: a crash on another thread, or
// on the console's thread outside a call into the library (in a window
// procedure the library put in place, say). Such a fault cannot be survived;
// the system's unhandled-exception filter shows one box that names the thread,
// the exception and where it happened, and then ends the process with the
// exception's code.
#pragma once

#include "common/FixedText.h"

#include <windows.h>

class UnguardedFaultFilter {
public:
    UnguardedFaultFilter() = default;
    // Puts back the filter that was there before.
    ~UnguardedFaultFilter();
    UnguardedFaultFilter(const UnguardedFaultFilter&) = delete;
    UnguardedFaultFilter& operator=(const UnguardedFaultFilter&) = delete;

    // Called on the console's own thread, with its window as the box's owner.
    void Install(HWND window, const wchar_t* caption);
    // The library a report speaks for: its functions and lines are named.
    void Watch(HMODULE library);

private:
    static LONG WINAPI Filter(EXCEPTION_POINTERS* pointers);
    [[noreturn]] static void Report(const EXCEPTION_POINTERS& pointers);
    // Where it happened in the library's terms, as the console's other fault
    // boxes say it; false when that cannot be made, and then nothing is added.
    static bool AppendFaultPlace(FixedText& text, const EXCEPTION_POINTERS& pointers);
    static void AppendFaultPlaceOf(const EXCEPTION_POINTERS* pointers, FixedText* text);

    bool m_installed = false;
};
