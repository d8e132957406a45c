// A bare Win32 dialog program: the start-up time every dialog program pays.
// With /box it shows one message box while it initialises, as the console does
// when a start-up call fails; with /crypto it first loads the system's crypto
// libraries the reference library needs at start (crypt32, and with it bcrypt).
#include <windows.h>

#include <cwchar>

namespace {

constexpr LPARAM kBox = 1;
constexpr LPARAM kCrypto = 2;

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        if (lParam & kCrypto) LoadLibraryW(L"crypt32.dll");
        if (lParam & kBox)
            MessageBoxW(dialog, L"Bare dialog start-up failure", L"Bare dialog", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    LPARAM options = (std::wcsstr(commandLine, L"/box") != nullptr ? kBox : 0) |
                     (std::wcsstr(commandLine, L"/crypto") != nullptr ? kCrypto : 0);
    return static_cast<int>(DialogBoxParamW(instance, MAKEINTRESOURCEW(1), nullptr, DialogProcedure, options));
}
