// The console's dialog template and its dynamic layout, decoded from the built executable.
#include "ConsoleUnderTest.h"
#include "DialogTemplate.h"
#include "Hex.h"
#include "ResourceModule.h"
#include "res/resource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cwctype>
#include <stdexcept>
#include <string>

namespace resource_check {
namespace {

// Every resource except the manifest is looked up in this language, and ResourceModule::Find
// returns only an exact language match, so a template stored in any other language reads as
// missing.
constexpr LANGID kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
// Base style that every control row in kControls starts from; each row then adds its own bits.
constexpr std::uint32_t kChildVisible = WS_CHILD | WS_VISIBLE;

// Makes class names comparable without regard to case: a class written as text in the template may
// differ in case from the atom name ("Button") that the decoder gives predefined classes.
std::wstring Lowercase(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Loads the executable afresh on each call and throws if the exact-language template is absent, so
// the test fails with that message. Decode has to run here, while module is alive, because the
// span it reads points into the module's loaded image; the returned template owns its strings and
// values.
DialogTemplate ConsoleTemplate() {
    const ResourceModule module(ConsoleUnderTest());
    const auto data = module.Find(RT_DIALOG, MAKEINTRESOURCEW(IDD_CONSOLE), kChinesePrc);
    if (!data) throw std::runtime_error("no dialog template IDD_CONSOLE in language 2052");
    return DialogTemplate::Decode(*data);
}

// Checks only the header. The signature is already checked by Decode, which throws for a
// non-extended template. Positions and sizes are in dialog units, and the eight controls are
// checked one by one in ConsoleControl.
TEST(ConsoleDialog, HeaderIsTheExtendedTemplate) {
    const DialogTemplate dialog = ConsoleTemplate();
    EXPECT_EQ(dialog.version, 1) << "template version";
    EXPECT_EQ(Hex(dialog.exStyle), Hex(WS_EX_APPWINDOW)) << "dialog extended style";
    EXPECT_EQ(Hex(dialog.style), Hex(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | DS_SETFONT | DS_FIXEDSYS))
        << "dialog style";
    EXPECT_EQ(dialog.x, 0) << "dialog x";
    EXPECT_EQ(dialog.y, 0) << "dialog y";
    EXPECT_EQ(dialog.cx, 320) << "dialog width";
    EXPECT_EQ(dialog.cy, 200) << "dialog height";
    EXPECT_EQ(dialog.menu, L"") << "dialog menu";
    EXPECT_EQ(dialog.windowClass, L"") << "dialog window class";
    EXPECT_EQ(dialog.caption, L"") << "dialog caption";
    // ASSERT rather than EXPECT, because the lines below dereference font. The block is decoded
    // only when DS_SETFONT is in the style.
    ASSERT_TRUE(dialog.font.has_value()) << "dialog font: the template has none";
    EXPECT_EQ(dialog.font->pointSize, 9) << "font point size";
    EXPECT_EQ(dialog.font->typeface, L"MS Shell Dlg") << "font typeface";
    EXPECT_EQ(dialog.font->weight, 0) << "font weight";
    EXPECT_EQ(dialog.font->italic, 0) << "font italic";
    EXPECT_EQ(dialog.font->charset, 1) << "font character set";
    EXPECT_EQ(dialog.items.size(), 8u) << "number of controls";
}

// Expected values for one template item, in the units and types that DialogItem decodes them into.
struct ControlRow {
    const char* name;  // names the test case
    std::int32_t id;
    const wchar_t* windowClass;
    const wchar_t* text;
    std::int16_t x, y, cx, cy;
    std::uint32_t style;
};

// Template order is tab order. BS_PUSHBUTTON, ES_LEFT and SS_LEFT are 0: a push button,
// left-aligned edit and left-aligned static text add no bits of their own.
constexpr std::array<ControlRow, 8> kControls{{
    {"IDOK", IDOK, L"Button", L"确定", 209, 179, 50, 14, kChildVisible | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"IDCANCEL", IDCANCEL, L"Button", L"取消", 263, 179, 50, 14, kChildVisible | WS_TABSTOP | BS_PUSHBUTTON},
    {"IDC_PATH", IDC_PATH, L"Edit", L"", 7, 54, 306, 14,
     kChildVisible | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL},
    {"IDC_DECRYPT", IDC_DECRYPT, L"Button", L"解密", 229, 87, 50, 14, kChildVisible | WS_TABSTOP | BS_PUSHBUTTON},
    {"IDC_VISIT_LINK", IDC_VISIT_LINK, L"Button", L"创建访客链接", 63, 20, 50, 14,
     kChildVisible | WS_TABSTOP | BS_PUSHBUTTON},
    {"IDC_DELETE_AREA", IDC_DELETE_AREA, L"Button", L"删除加密区", 126, 20, 50, 14,
     kChildVisible | WS_TABSTOP | BS_PUSHBUTTON},
    {"IDC_ENCRYPT", IDC_ENCRYPT, L"Button", L"加密", 155, 88, 50, 14, kChildVisible | WS_TABSTOP | BS_PUSHBUTTON},
    {"IDC_STATUS", IDC_STATUS, L"Static", L"Static", 7, 165, 198, 28, kChildVisible | WS_GROUP | SS_LEFT},
}};

// Parameterised by one index that picks both the expected row in kControls and the decoded item at
// the same position.
class ConsoleControl : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ConsoleControl, MatchesItsRow) {
    const ControlRow& row = kControls[GetParam()];
    const DialogTemplate dialog = ConsoleTemplate();
    // Guards the index before it is used on dialog.items: a template with fewer items fails here
    // instead of reading past the vector.
    ASSERT_LT(GetParam(), dialog.items.size()) << "the template has only " << dialog.items.size() << " controls";
    const DialogItem& item = dialog.items[GetParam()];
    // Prefix for every failure message, counted from 1: index 2 gives "control 3 (IDC_PATH): ".
    const std::string where = std::string("control ") + std::to_string(GetParam() + 1) + " (" + row.name + "): ";
    EXPECT_EQ(item.id, row.id) << where << "id";
    EXPECT_EQ(Lowercase(item.windowClass), Lowercase(row.windowClass)) << where << "class (names ignore case)";
    EXPECT_EQ(item.text, row.text) << where << "text";
    EXPECT_EQ(item.x, row.x) << where << "x";
    EXPECT_EQ(item.y, row.y) << where << "y";
    EXPECT_EQ(item.cx, row.cx) << where << "width";
    EXPECT_EQ(item.cy, row.cy) << where << "height";
    EXPECT_EQ(Hex(item.style), Hex(row.style)) << where << "style";
    // No control may carry an extended style.
    EXPECT_EQ(Hex(item.exStyle), Hex(0)) << where << "extended style";
}

// Range(0, kControls.size()) yields the indexes 0 through 7. The name generator turns each row's
// name into the test name, such as InTemplateOrder/ConsoleControl.MatchesItsRow/IDOK, and these
// names must stay unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(InTemplateOrder, ConsoleControl, ::testing::Range<std::size_t>(0, kControls.size()),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                             return kControls[param.param].name;
                         });

// The layout resource must be exactly one little-endian word whose value is 0.
TEST(ConsoleDialog, DynamicLayoutIsEmpty) {
    const ResourceModule module(ConsoleUnderTest());
    // Putting L"" before the macro concatenates it into a wide literal, so RT_DIALOG_LAYOUT_NAME
    // must expand to a plain narrow string literal; the message on the next line uses it narrow as
    // well.
    const auto layout = module.Find(L"" RT_DIALOG_LAYOUT_NAME, MAKEINTRESOURCEW(IDD_CONSOLE), kChinesePrc);
    ASSERT_TRUE(layout.has_value()) << "no " RT_DIALOG_LAYOUT_NAME " resource for IDD_CONSOLE in language 2052";
    ASSERT_EQ(layout->size(), 2u) << "layout size in bytes";
    // << binds tighter than |, so this reads byte 0 | (byte 1 << 8): the low byte first.
    EXPECT_EQ(std::to_integer<int>((*layout)[0]) | std::to_integer<int>((*layout)[1]) << 8, 0) << "layout word";
}

}  // namespace
}  // namespace resource_check
