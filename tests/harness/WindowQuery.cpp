/*
 * Reads a window's text and class name into wide strings.
 */
#include "WindowQuery.h"

std::wstring WindowText(HWND window) {
    int length = GetWindowTextLengthW(window);
    std::wstring text(length + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    // Cuts the buffer to what was actually copied, since the reported length may be larger.
    text.resize(wcslen(text.c_str()));
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}
