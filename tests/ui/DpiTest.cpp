// The console at the DPI settings most screens run at: its controls grow with
// the dialog font, keep apart from each other and inside the window, and their
// texts fit.
#include "ConsoleLayout.h"
#include "ConsoleProcess.h"
#include "LogPixelsSetting.h"
#include "TestPaths.h"
#include "Text.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

struct Layout {
    RECT client{};
    std::map<int, RECT> controls;
    std::map<int, std::wstring> texts;
};

// The console started while the prefix runs at this DPI, as it first shows.
Layout LayoutAt(DWORD dpi) {
    LogPixelsSetting setting(dpi);
    ConsoleOptions options;
    options.library = testpaths::kStandInDll;
    ConsoleProcess console(options);
    Layout layout;
    if (!console.WaitUntilShown()) return layout;
    HWND window = console.Window();
    GetClientRect(window, &layout.client);
    for (const TemplateControl& control : kConsoleControls) {
        layout.controls[control.id] = ClientRectOf(GetDlgItem(window, control.id));
        layout.texts[control.id] = console.ItemText(control.id);
    }
    return layout;
}

// The size the dialog's font has at this DPI (9 point "MS Shell Dlg", as the template names it).
SIZE TextExtent(const std::wstring& text, DWORD dpi) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-MulDiv(9, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return size;
}

// A dialog unit is a fraction of the font's average character, rounded to
// whole pixels: the scaled length within that rounding.
void ExpectScaled(LONG actual, LONG at96, DWORD dpi, const char* what, int id) {
    double expected = at96 * static_cast<double>(dpi) / 96.0;
    EXPECT_NEAR(actual, expected, 2 + expected * 0.08) << what << " of control " << id << " at " << dpi << " DPI";
}

class ConsoleAtDpi : public testing::TestWithParam<DWORD> {};

TEST_P(ConsoleAtDpi, ControlsScaleWithTheDpiDoNotOverlapAndFitTheirTexts) {
    const DWORD dpi = GetParam();
    const Layout base = LayoutAt(96);
    const Layout layout = dpi == 96 ? base : LayoutAt(dpi);
    ASSERT_EQ(base.controls.size(), std::size(kConsoleControls)) << "the console did not show at 96 DPI";
    ASSERT_EQ(layout.controls.size(), std::size(kConsoleControls)) << "the console did not show at " << dpi << " DPI";

    ExpectScaled(layout.client.right, base.client.right, dpi, "client width", 0);
    ExpectScaled(layout.client.bottom, base.client.bottom, dpi, "client height", 0);
    for (const auto& [id, rect] : layout.controls) {
        const RECT& at96 = base.controls.at(id);
        ExpectScaled(rect.left, at96.left, dpi, "left", id);
        ExpectScaled(rect.top, at96.top, dpi, "top", id);
        ExpectScaled(rect.right - rect.left, at96.right - at96.left, dpi, "width", id);
        ExpectScaled(rect.bottom - rect.top, at96.bottom - at96.top, dpi, "height", id);

        RECT inside{};
        EXPECT_TRUE(IntersectRect(&inside, &rect, &layout.client) && EqualRect(&inside, &rect))
            << "control " << id << " leaves the window at " << dpi << " DPI";
        for (const auto& [otherId, other] : layout.controls) {
            RECT overlap{};
            EXPECT_TRUE(otherId == id || !IntersectRect(&overlap, &rect, &other))
                << "controls " << id << " and " << otherId << " overlap at " << dpi << " DPI";
        }
        // A button's frame takes a few pixels on each side.
        const SIZE text = TextExtent(layout.texts.at(id), dpi);
        const int margin = id == IDC_STATUS ? 0 : MulDiv(4, static_cast<int>(dpi), 96);
        EXPECT_LE(text.cx + 2 * margin, rect.right - rect.left)
            << "the text of control " << id << " (" << ToUtf8(layout.texts.at(id)) << ") is clipped at " << dpi
            << " DPI";
        EXPECT_LE(text.cy, rect.bottom - rect.top) << "control " << id << " is lower than its text at " << dpi;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, ConsoleAtDpi, testing::Values(96u, 144u, 192u),
                         [](const testing::TestParamInfo<DWORD>& setting) { return std::to_string(setting.param) + "Dpi"; });

}  // namespace
