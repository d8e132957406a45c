/*
 * Reads a message box of another process through its window handle. Caption and text come from
 * window text, and the buttons from the visible standard command IDs. The icon is found by
 * comparing captured screen pixels with each system icon drawn locally, both read through
 * CapturePixels. Dismiss posts OK and polls until the window is gone.
 */
#include "MessageBoxWindow.h"

#include "Pixels.h"
#include "Polling.h"
#include "WindowQuery.h"

#include <vector>

namespace {

// Finds the first visible Static child with the SS_ICON style; the class name compares without
// case.
HWND FindIconControl(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        bool isIcon = (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
        if (_wcsicmp(ClassName(child).c_str(), L"Static") == 0 && isIcon && IsWindowVisible(child)) return child;
    }
    return nullptr;
}

// A system icon drawn on the given background, the same size as the capture.
std::vector<DWORD> Render(const wchar_t* iconId, DWORD background, int width, int height) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The capture holds 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so the channels are taken apart
    // and passed to RGB.
    HBRUSH brush = CreateSolidBrush(RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF));
    RECT all{0, 0, width, height};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    // Zero width and height draw the icon at its system size, which matches the SM_CXICON by
    // SM_CYICON capture.
    DrawIconEx(memory, 0, 0, LoadIconW(nullptr, iconId), 0, 0, 0, nullptr, DI_NORMAL);
    std::vector<DWORD> pixels = CapturePixels(memory, 0, 0, width, height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

std::size_t Differences(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    std::size_t count = 0;
    // Only the low 24 bits count, because the top byte of a 32-bit capture carries no color. Both
    // vectors must have the same size.
    for (std::size_t i = 0; i < a.size(); ++i) count += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return count;
}

}  // namespace

const char* ToString(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::None:
            return "none";
        case BoxIcon::Warning:
            return "warning";
        case BoxIcon::Stop:
            return "stop";
        case BoxIcon::Information:
            return "information";
        case BoxIcon::Question:
            return "question";
        case BoxIcon::Unknown:
            break;
    }
    return "unknown";
}

std::wstring MessageBoxWindow::Caption() const { return WindowText(m_box); }

std::wstring MessageBoxWindow::Text() const { return WindowText(GetDlgItem(m_box, kMessageBoxTextId)); }

bool MessageBoxWindow::HasOnlyOkButton() const {
    // A hidden button does not count as shown.
    for (int id : {IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY, IDIGNORE}) {
        HWND button = GetDlgItem(m_box, id);
        if (button != nullptr && IsWindowVisible(button)) return false;
    }
    HWND ok = GetDlgItem(m_box, IDOK);
    return ok != nullptr && IsWindowVisible(ok);
}

BoxIcon MessageBoxWindow::Icon() const {
    HWND control = FindIconControl(m_box);
    if (control == nullptr || SendMessageW(control, STM_GETICON, 0, 0) == 0) return BoxIcon::None;
    // Icon handles of another process never compare equal to ours: compare what is drawn.
    SetForegroundWindow(m_box);
    RedrawWindow(m_box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT area{};
    GetWindowRect(control, &area);
    int width = GetSystemMetrics(SM_CXICON);
    int height = GetSystemMetrics(SM_CYICON);
    HDC screen = GetDC(nullptr);
    std::vector<DWORD> shown = CapturePixels(screen, area.left, area.top, width, height);
    ReleaseDC(nullptr, screen);
    const std::pair<BoxIcon, const wchar_t*> candidates[] = {
        {BoxIcon::Warning, IDI_WARNING},
        {BoxIcon::Stop, IDI_ERROR},
        {BoxIcon::Information, IDI_INFORMATION},
        {BoxIcon::Question, IDI_QUESTION},
    };
    BoxIcon best = BoxIcon::Unknown;
    // For a 32 by 32 icon, 1024 pixels give 1024 / 20 + 1 = 52, so a candidate must differ in at
    // most 51 pixels. The candidate with the fewest differences wins; when none comes that close,
    // the result is Unknown.
    std::size_t fewest = shown.size() / 20 + 1;  // a match differs in almost nothing
    for (const auto& [kind, id] : candidates) {
        // The top-left captured pixel is taken as the box's background, so each candidate is drawn
        // over the same color.
        std::size_t differences = Differences(shown, Render(id, shown.front(), width, height));
        if (differences < fewest) {
            fewest = differences;
            best = kind;
        }
    }
    return best;
}

bool MessageBoxWindow::Dismiss() const {
    // The message is posted, not sent, so this thread never blocks on the other process. WaitUntil
    // pumps this thread's messages while it polls.
    PostMessageW(m_box, WM_COMMAND, IDOK, 0);
    return WaitUntil([&] { return !IsWindow(m_box); });
}
