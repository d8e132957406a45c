/*
 * Holds where the console template places its controls, in dialog units, and maps a live control's
 * screen rectangle into its parent's client pixels.
 */
#include "ConsoleLayout.h"

#include "res/resource.h"

const TemplateControl kConsoleControls[8] = {
    {IDOK, 209, 179, 50, 14},       {IDCANCEL, 263, 179, 50, 14},     {IDC_PATH, 7, 54, 306, 14},
    {IDC_DECRYPT, 229, 87, 50, 14}, {IDC_VISIT_LINK, 63, 20, 50, 14}, {IDC_DELETE_AREA, 126, 20, 50, 14},
    {IDC_ENCRYPT, 155, 88, 50, 14}, {IDC_STATUS, 7, 165, 198, 28},
};

RECT ClientRectOf(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    // Both corners, as two POINTs, go from screen coordinates (a null source) into the parent's
    // client coordinates.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}
