// The console's controls as its dialog template places them, and where a
// control of another process's dialog lies within its client area.
#pragma once

#include <windows.h>

struct TemplateControl {
    int id;
    int x, y, width, height;  // dialog units
};

// Every control of the console's template, in template order.
extern const TemplateControl kConsoleControls[8];

// The control's rectangle in its dialog's client coordinates, in pixels.
RECT ClientRectOf(HWND control);
