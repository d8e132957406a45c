// The console at the DPI settings most screens run at: its controls grow with
// the dialog font, keep apart from each other and inside the window, and their
// texts fit.
#include "ConsoleLayout.h"
#include "ConsoleProcess.h"
#include "LogPixelsSetting.h"
#include "TestPaths.h"
#include "common/Utf8.h"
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

// Runs the measurement with the template's font as the console's dialog makes
// it at this DPI (9 point "MS Shell Dlg") selected into a memory DC.
template <class Measure>
auto WithDialogFont(DWORD dpi, Measure measure) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-MulDiv(9, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    HGDIOBJ old = SelectObject(dc, font);
    auto result = measure(dc);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return result;
}

SIZE TextExtent(const std::wstring& text, DWORD dpi) {
    return WithDialogFont(dpi, [&](HDC dc) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    });
}

// The dialog base units of that font: the average width of the Latin letters
// (rounded as the system rounds it) and the character height.
SIZE BaseUnits(DWORD dpi) {
    return WithDialogFont(dpi, [](HDC dc) {
        static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        SIZE letters{};
        GetTextExtentPoint32W(dc, kLetters, 52, &letters);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        return SIZE{(letters.cx / 26 + 1) / 2, metrics.tmHeight};
    });
}

RECT ExpectedRect(const TemplateControl& control, SIZE units) {
    const int left = MulDiv(control.x, units.cx, 4);
    const int top = MulDiv(control.y, units.cy, 8);
    return RECT{left, top, left + MulDiv(control.width, units.cx, 4), top + MulDiv(control.height, units.cy, 8)};
}

std::string Describe(const RECT& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
           "x" + std::to_string(rect.bottom - rect.top);
}

class ConsoleAtDpi : public testing::TestWithParam<DWORD> {};

TEST_P(ConsoleAtDpi, ControlsScaleWithTheDpiDoNotOverlapAndFitTheirTexts) {
    const DWORD dpi = GetParam();
    const Layout layout = LayoutAt(dpi);
    ASSERT_EQ(layout.controls.size(), std::size(kConsoleControls)) << "the console did not show at " << dpi << " DPI";

    // The font grows with the DPI, and every control with the font.
    const SIZE units = BaseUnits(dpi);
    for (const TemplateControl& control : kConsoleControls) {
        EXPECT_EQ(Describe(layout.controls.at(control.id)), Describe(ExpectedRect(control, units)))
            << "control " << control.id << " at " << dpi << " DPI, dialog units " << units.cx << "x" << units.cy;
    }
    for (const auto& [id, rect] : layout.controls) {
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
                         [](const testing::TestParamInfo<DWORD>& setting) {
                             return std::to_string(setting.param) + "Dpi";
                         });

}  // namespace
