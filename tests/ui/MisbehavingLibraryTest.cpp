// A broken library build must never bring the console down.
#include "ConsoleProcess.h"
#include "TestPaths.h"
#include "Text.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Button {
    const char* name;
    int id;
    const char* entryPoint;
};

// Test names and failure messages show the case by its name.
void PrintTo(const Button& value, std::ostream* out) { *out << value.name; }

class PressWithoutLibrary : public testing::TestWithParam<Button> {};

}  // namespace

TEST_P(PressWithoutLibrary, SaysTheLibraryIsNotLoadedAndStaysOpen) {
    ConsoleProcess console;
    auto loadFailure = console.WaitForMessageBox();
    ASSERT_TRUE(loadFailure);
    loadFailure->Dismiss();
    ASSERT_TRUE(console.WaitUntilShown());
    console.Press(GetParam().id);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(ToUtf8(box->Text()), std::string("Brimlok.dll未加载，无法调用 ") + GetParam().entryPoint);
    EXPECT_EQ(box->Icon(), BoxIcon::Warning) << ToString(box->Icon());
    box->Dismiss();
    EXPECT_TRUE(IsWindowVisible(console.Window()));
    EXPECT_FALSE(console.WaitForExit(std::chrono::milliseconds(200)));
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, PressWithoutLibrary,
                         testing::Values(Button{"Encrypt", IDC_ENCRYPT, "Brimlok_EncFile"},
                                         Button{"Decrypt", IDC_DECRYPT, "Brimlok_DecFile"},
                                         Button{"VisitLink", IDC_VISIT_LINK, "Brimlok_CreateVisitJunctionDirectory"},
                                         Button{"DeleteArea", IDC_DELETE_AREA, "Brimlok_DeleteSafebox"},
                                         Button{"RootPathList", IDOK, "Brimlok_GetRootPathList"}),
                         [](const testing::TestParamInfo<Button>& p) { return std::string(p.param.name); });

TEST(MisbehavingLibrary, AMissingEntryPointIsNamedAndTheOthersStillWork) {
    ConsoleOptions options;
    options.library = testpaths::kStandInMissingEncFileDll;
    ConsoleProcess console(options);
    ASSERT_TRUE(console.WaitUntilShown());
    // The field is read before the entry point is looked up: a path too long is refused first, and alone.
    console.SetItemText(IDC_PATH, L"C:\\" + std::wstring(300, L'a'));
    console.Press(IDC_ENCRYPT);
    auto refusal = console.WaitForMessageBox();
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->Text().find(L"259"), std::wstring::npos) << ToUtf8(refusal->Text());
    refusal->Dismiss();
    console.ExpectNoMessageBox();

    console.SetItemText(IDC_PATH, L"C:\\a.txt");
    console.Press(IDC_ENCRYPT);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(ToUtf8(box->Text()), "Brimlok.dll中找不到入口点 Brimlok_EncFile");
    box->Dismiss();
    console.Press(IDC_DECRYPT);
    EXPECT_TRUE(console.WaitForStatus(L"解密成功"));
    console.ExpectNoMessageBox();
}
