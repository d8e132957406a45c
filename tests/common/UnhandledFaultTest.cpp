// A fault nobody handles, named by an unhandled-exception filter before the
// process ends, as the console and the checker do with a crash outside a
// guarded call: CaptureFault there, the words made in the filter itself.
#include "ChildTest.h"
#include "FaultLibrary.h"
#include "common/EnvironmentVariable.h"
#include "common/FaultSymbols.h"
#include "common/Files.h"
#include "common/TempFolder.h"
#include "common/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr wchar_t kReportVariable[] = L"FAULT_TEST_REPORT";
constexpr char kChildTest[] = "UnhandledFaultChild.DISABLED_CrashesInTheFaultLibrary";

LONG WINAPI NameAndEnd(EXCEPTION_POINTERS* exception) {
    FaultRecord fault;
    CaptureFault(*exception->ExceptionRecord, *exception->ContextRecord, fault);
    ModuleRange library = ModuleRange::Of(GetModuleHandleW(L"FaultLibraryLines.dll"));
    WriteWholeFile(EnvironmentVariable(kReportVariable), ToUtf8(FaultPlaceText(fault, library)));
    TerminateProcess(GetCurrentProcess(), fault.code);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

TEST(UnhandledFaultChild, DISABLED_CrashesInTheFaultLibrary) {
    FaultLibrary library(FaultLibrary::Build::Lines);
    ASSERT_NE(library.Module(), nullptr);
    SetUnhandledExceptionFilter(&NameAndEnd);
    library.Export("FaultAccess")();
    ADD_FAILURE() << "the call returned";
}

TEST(UnhandledFault, IsNamedByTheFilterBeforeTheEnd) {
    TempFolder folder;
    std::wstring report = folder.File(L"report.txt");
    SetEnvironmentVariableW(kReportVariable, report.c_str());
    DWORD exitCode = RunChildTest(kChildTest, 60000);
    SetEnvironmentVariableW(kReportVariable, nullptr);
    EXPECT_EQ(exitCode, 0xC0000005u);
    std::optional<std::wstring> text = FromUtf8(ReadWholeFile(report));
    ASSERT_TRUE(text.has_value());
    std::wstring place = L"位置：faultlib::WriteThrough+0x";
    EXPECT_EQ(text->rfind(place, 0), 0u) << ToUtf8(*text);
    EXPECT_NE(text->find(L"\n调用栈：\n    FaultAccess+0x"), std::wstring::npos) << ToUtf8(*text);
}
