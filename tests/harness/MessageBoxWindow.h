// A message box of another process, read from outside: caption, text, owner,
// icon, and a way to dismiss it.
#pragma once

#include <windows.h>

#include <string>

enum class BoxIcon { None, Warning, Stop, Information, Question, Unknown };

const char* ToString(BoxIcon icon);

class MessageBoxWindow {
public:
    explicit MessageBoxWindow(HWND box) : m_box(box) {}

    HWND Handle() const { return m_box; }
    std::wstring Caption() const;
    std::wstring Text() const;
    HWND Owner() const { return GetWindow(m_box, GW_OWNER); }
    bool IsTopmost() const { return (GetWindowLongW(m_box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
    // Only an OK button: no Cancel, Yes or No.
    bool HasOnlyOkButton() const;
    // Which system icon the box shows, told apart by its pixels on screen.
    BoxIcon Icon() const;
    // Presses OK and waits until the box is gone.
    bool Dismiss() const;

private:
    HWND m_box;
};
