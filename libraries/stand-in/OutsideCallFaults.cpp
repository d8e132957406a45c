/*
 * Sets up crashes that come after the current call has returned. One way starts a thread that
 * sleeps for a second and then raises a write fault. The other replaces the window procedure of
 * the calling thread's unowned dialog and posts that dialog a private message, and the new
 * procedure raises the fault when the message arrives. The replacement hands every other message
 * to the saved original, which is kept in a window property.
 */
#include "OutsideCallFaults.h"

#include "Faults.h"

#include <windows.h>

namespace {

constexpr wchar_t kOriginalProcedure[] = L"BrimlokStandInOriginalProcedure";
// Private to the stand-in: only its own window procedure reacts to it.
constexpr UINT kCrashMessage = WM_APP + 0x2B7;
constexpr DWORD kThreadDelayMilliseconds = 1000;

DWORD WINAPI CrashLater(void*) {
    // The sleep makes the fault come well after the call that started the thread.
    Sleep(kThreadDelayMilliseconds);
    RaiseFault(Action::CrashWrite);
    return 0;
}

LRESULT CALLBACK CrashingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCrashMessage) RaiseFault(Action::CrashWrite);
    auto original = reinterpret_cast<WNDPROC>(GetPropW(window, kOriginalProcedure));
    return CallWindowProcW(original, window, message, wParam, lParam);
}

// The console's dialog: the calling thread's top-level dialog that has no owner (its boxes have one).
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    // Windows of other classes and owned dialogs are skipped (#32770 is the system dialog class),
    // and returning FALSE stops the enumeration at the first match.
    if (lstrcmpW(className, L"#32770") != 0 || GetWindow(window, GW_OWNER) != nullptr) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

void SubclassCallersDialog() {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) return;
    LONG_PTR original = SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CrashingProcedure));
    // The original procedure is stored before the message is posted, because CrashingProcedure
    // reads it to pass each message on.
    SetPropW(dialog, kOriginalProcedure, reinterpret_cast<HANDLE>(original));
    // The message is posted rather than sent, so it is handled only when the caller's message loop
    // next runs after the call.
    PostMessageW(dialog, kCrashMessage, 0, 0);
}

}  // namespace

bool IsOutsideCallFault(Action action) {
    return action == Action::CrashOnThread || action == Action::CrashInWindowProcedure;
}

void SetUpOutsideCallFault(Action action) {
    if (action == Action::CrashInWindowProcedure) {
        SubclassCallersDialog();
        return;
    }
    // Closing the handle at once does not stop the thread; it only drops this call's reference to
    // it.
    HANDLE thread = CreateThread(nullptr, 0, &CrashLater, nullptr, 0, nullptr);
    if (thread != nullptr) CloseHandle(thread);
}
