// Real key presses through the system's input queue, to the window in front.
#pragma once

#include <windows.h>

#include <initializer_list>

// Brings the window to the front (false when it will not come).
bool BringToFront(HWND window);
// Presses the keys down in order and releases them in reverse: {VK_MENU, VK_F4} is Alt+F4.
void PressChord(std::initializer_list<WORD> keys);
// Gives a control of another process the keyboard focus.
void FocusControl(HWND control);
// The control that has the keyboard focus in the window's thread.
HWND FocusedControl(HWND window);
