// The system's symbol library is loaded when the first fault is named, not
// before: not at start, not by loading a library, not by capturing a fault.
// In a child process, so that no other test has loaded it already.
#include "ChildTest.h"
#include "FaultCatcher.h"
#include "FaultLibrary.h"
#include "common/FaultSymbols.h"
#include "common/FaultText.h"

#include <gtest/gtest.h>

namespace {

constexpr char kChildTest[] = "SymbolLoadingChild.DISABLED_LoadsDbghelpAtTheFirstNaming";

bool DbghelpLoaded() { return GetModuleHandleW(L"dbghelp.dll") != nullptr; }

}  // namespace

TEST(SymbolLoadingChild, DISABLED_LoadsDbghelpAtTheFirstNaming) {
    EXPECT_FALSE(DbghelpLoaded()) << "at start";
    FaultLibrary library(FaultLibrary::Build::Lines);
    ASSERT_NE(library.Module(), nullptr);
    FaultCatcher catcher;
    FaultRecord fault;
    ASSERT_TRUE(catcher.Run(library.Export("FaultAccess"), fault));
    ModuleRange range = ModuleRange::Of(library.Module());
    EXPECT_FALSE(DbghelpLoaded()) << "after the capture";
    // The old names by module and offset need none of it.
    EXPECT_NE(CodeLocation(fault.address).find(L"FaultLibraryLines.dll+0x"), std::wstring::npos);
    EXPECT_FALSE(DbghelpLoaded()) << "after CodeLocation";
    std::wstring text = FaultPlaceText(fault, range);
    EXPECT_TRUE(DbghelpLoaded()) << "after the first naming";
    EXPECT_NE(text.find(L"faultlib::WriteThrough"), std::wstring::npos) << text;
}

TEST(SymbolLoading, LoadsDbghelpAtTheFirstNamingOnly) { EXPECT_EQ(RunChildTest(kChildTest, 60000), 0u); }
