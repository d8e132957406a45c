// Where a control of the console's dialog template lands in pixels: the
// template is made in this process from the console's own executable, hidden,
// and its dialog units mapped by the system.
#pragma once

#include <windows.h>

#include <string>

class DialogUnits {
public:
    DialogUnits(const std::wstring& executable, int templateId);
    ~DialogUnits();
    DialogUnits(const DialogUnits&) = delete;
    DialogUnits& operator=(const DialogUnits&) = delete;

    RECT ToPixels(int x, int y, int width, int height) const;

private:
    HMODULE m_module;
    HWND m_dialog;
};
