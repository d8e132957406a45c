// Library start-up: the load, the area creation and the junction, each reported.
#include "ConsoleProcess.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "common/TempFolder.h"
#include "common/Utf8.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One box expected during start-up. In AreaCreationFails, callsWhileShown is 1: the box shows
// after Brimlok_CreateSafeBox and before the junction call. In JunctionFails it is 2.
struct ExpectedBox {
    std::wstring text;
    std::size_t callsWhileShown;  // library calls made by the time the box shows
};

// `boxes` are expected in order, each dismissed before the next. `status` is the IDC_STATUS text
// once the window is shown.
struct StartUpCase {
    const char* name;
    std::wstring script;
    std::vector<ExpectedBox> boxes;
    std::wstring status;
};

// Test names and failure messages show the case by its name.
void PrintTo(const StartUpCase& value, std::ostream* out) { *out << value.name; }

// Repeats `piece` and cuts the result to `length`. For example, "0123456789" to 1023 takes 103
// copies (1030 characters) and cuts off the last 7; "错误ab" to 1024 is exactly 256 copies.
std::wstring Repeated(const std::wstring& piece, std::size_t length) {
    std::wstring text;
    while (text.size() < length) text += piece;
    return text.substr(0, length);
}

class ConsoleStartUp : public testing::TestWithParam<StartUpCase> {};

}  // namespace

TEST_P(ConsoleStartUp, ReportsEachOutcomeInOrder) {
    const StartUpCase& param = GetParam();
    ConsoleOptions options;
    options.library = testpaths::kStandInDll;
    options.script = param.script;
    ConsoleProcess console(options);
    // A box must be dismissed before the next can appear. The call count at each box ties that box
    // to the call that produced it.
    for (const ExpectedBox& expected : param.boxes) {
        auto box = console.WaitForMessageBox();
        ASSERT_TRUE(box) << "no box for: " << ToUtf8(expected.text);
        EXPECT_EQ(box->Text(), expected.text);
        EXPECT_EQ(ToUtf8(box->Caption()), "TessavoMFCDemo");
        EXPECT_EQ(box->Owner(), console.Window());
        // A box with a very long text is taller than the screen, its icon off it.
        if (expected.text.size() < 200) {
            EXPECT_EQ(box->Icon(), BoxIcon::Warning) << ToString(box->Icon());
        }
        EXPECT_TRUE(box->HasOnlyOkButton());
        // The count is read while the box is still open, so later calls cannot inflate it.
        EXPECT_EQ(console.Calls().size(), expected.callsWhileShown);
        ASSERT_TRUE(box->Dismiss());
    }
    ASSERT_TRUE(console.WaitUntilShown());
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), ToUtf8(param.status));
    console.ExpectNoMessageBox();

    // Both calls, each with a zero-filled buffer of 1024 characters.
    std::vector<LibraryCall> calls = console.Calls();
    // Every outcome makes exactly two start-up calls, in this order, whether or not the first one
    // fails.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(ToUtf8(calls[0].entryPoint), "Brimlok_CreateSafeBox");
    EXPECT_EQ(ToUtf8(calls[1].entryPoint), "Brimlok_CreateJunction");
    for (const LibraryCall& call : calls) {
        EXPECT_EQ(call.capacity, 1024) << ToUtf8(call.entryPoint);
        EXPECT_EQ(call.zeroed, true) << ToUtf8(call.entryPoint);
    }
}

// The status depends on the junction call: "加密区链接成功" whenever it succeeds, "创建加密区成功" when only it
// fails, and "Static" when both fail. The unterminated case expects exactly 1024 characters, and
// the fill case 1023.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ConsoleStartUp,
    testing::Values(StartUpCase{"BothSucceed", L"", {}, L"加密区链接成功"},
                    StartUpCase{"BothSucceedLeavingTheBufferUntouched",
                                L"Brimlok_CreateSafeBox untouched\nBrimlok_CreateJunction untouched\n",
                                {},
                                L"加密区链接成功"},
                    StartUpCase{"AreaCreationFails",
                                L"Brimlok_CreateSafeBox fail 无法创建加密区：磁盘已满\n",
                                {{L"无法创建加密区：磁盘已满", 1}},
                                L"加密区链接成功"},
                    StartUpCase{"JunctionFails",
                                L"Brimlok_CreateJunction fail 无法创建链接\n",
                                {{L"无法创建链接", 2}},
                                L"创建加密区成功"},
                    StartUpCase{"BothFail",
                                L"Brimlok_CreateSafeBox fail 第一个错误\nBrimlok_CreateJunction fail 第二个错误\n",
                                {{L"第一个错误", 1}, {L"第二个错误", 2}},
                                L"Static"},
                    // The junction succeeds without writing: the area's old text must not come back as its failure.
                    StartUpCase{"AreaFailsThenJunctionSucceedsWithoutWriting",
                                L"Brimlok_CreateSafeBox fail 旧的错误\nBrimlok_CreateJunction untouched\n",
                                {{L"旧的错误", 1}},
                                L"加密区链接成功"},
                    StartUpCase{"FailureTextWithoutTerminatorIsCutAtTheCapacity",
                                L"Brimlok_CreateSafeBox unterminated 错误ab\n",
                                {{Repeated(L"错误ab", 1024), 1}},
                                L"加密区链接成功"},
                    StartUpCase{"FailureTextFillingTheWholeBuffer",
                                L"Brimlok_CreateJunction fill 1023\n",
                                {{Repeated(L"0123456789", 1023), 2}},
                                L"创建加密区成功"}),
    [](const testing::TestParamInfo<StartUpCase>& p) { return std::string(p.param.name); });

// With no Brimlok.dll beside the console, exactly one box appears with only the first line. It is
// followed by no further box within 700 ms.
TEST(ConsoleStartUp, MissingLibraryShowsExactlyOneBoxAndTheConsoleStaysOpen) {
    ConsoleProcess console;  // nothing beside it
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(ToUtf8(box->Text()), "加载Brimlok.dll失败，请选择编译环境Debug非debug_lib");
    EXPECT_EQ(ToUtf8(box->Caption()), "TessavoMFCDemo");
    EXPECT_EQ(box->Icon(), BoxIcon::Warning) << ToString(box->Icon());
    EXPECT_EQ(box->Owner(), console.Window());
    ASSERT_TRUE(box->Dismiss());
    ASSERT_TRUE(console.WaitUntilShown());
    EXPECT_FALSE(console.WaitForMessageBox(std::chrono::milliseconds(700)));
    EXPECT_EQ(ToUtf8(console.ItemText(IDC_STATUS)), "Static");
}

TEST(ConsoleStartUp, DoesNotLoadALibraryThatIsOnlyInTheCurrentDirectory) {
    TempFolder planted;
    ASSERT_TRUE(CopyFileW(testpaths::kStandInDll, planted.File(L"Brimlok.dll").c_str(), FALSE));
    ConsoleOptions options;
    options.workingDirectory = planted.Path();
    options.environment.push_back({L"PATH", planted.Path() + L";C:\\windows\\system32;C:\\windows"});
    ConsoleProcess console(options);
    auto box = console.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(ToUtf8(box->Text()), "加载Brimlok.dll失败，请选择编译环境Debug非debug_lib");
    box->Dismiss();
    EXPECT_TRUE(console.Calls().empty());
}
