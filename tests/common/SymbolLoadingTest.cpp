// The system's symbol library is loaded when the first fault is named, not
// before: not at start, not by loading a library, not by capturing a fault.
// In a child process, so that no other test has loaded it already.
#include "ChildTest.h"
#include "FaultCatcher.h"
#include "FaultLibrary.h"
#include "common/FaultSymbols.h"
#include "common/FaultText.h"
#include "common/SymbolLibrary.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

namespace {

constexpr char kChildTest[] = "SymbolLoadingChild.DISABLED_LoadsDbghelpAtTheFirstNaming";
constexpr char kWithoutDbghelpTest[] = "SymbolLoadingChild.DISABLED_NamesWithoutDbghelp";

bool DbghelpLoaded() { return GetModuleHandleW(L"dbghelp.dll") != nullptr; }

}  // namespace

TEST(SymbolLoadingChild, DISABLED_LoadsDbghelpAtTheFirstNaming) {
    EXPECT_FALSE(DbghelpLoaded()) << "at start";
    FaultLibrary library(FaultLibrary::Build::Lines);
    ASSERT_NE(library.Module(), nullptr);
    FaultRecord fault;
    ASSERT_TRUE(library.Fault("FaultAccess", fault));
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

// Wine's loader refuses dbghelp to the child, a copy of this program under a
// name of its own whose DLL overrides disable it (WINEDLLOVERRIDES does not
// reach a child started by CreateProcessW: tried). The names then come from
// the COFF symbol table and the exports.
TEST(SymbolLoadingChild, DISABLED_NamesWithoutDbghelp) {
    FaultLibrary library(FaultLibrary::Build::Lines);
    ASSERT_NE(library.Module(), nullptr);
    FaultRecord fault;
    ASSERT_TRUE(library.Fault("FaultAccess", fault));
    FaultPlace named = NameFaultPlace(fault, ModuleRange::Of(library.Module()));
    EXPECT_FALSE(SymbolLibrary::OfProcess().Available());
    EXPECT_FALSE(DbghelpLoaded());
    // The symbol table's name is the mangled one, demangled here, with its parameters; no line.
    EXPECT_EQ(named.place.rfind(L"faultlib::WriteThrough(int volatile*, int)+0x", 0), 0u) << named.place;
    EXPECT_EQ(named.place.find(L"FaultLibrary.cpp"), std::wstring::npos) << named.place;
    ASSERT_EQ(named.frames.size(), 1u);
    EXPECT_EQ(named.frames[0].rfind(L"FaultAccess+0x", 0), 0u) << named.frames[0];
}

TEST(SymbolLoading, NamesByTheSymbolTableWhenDbghelpCannotLoad) {
    TempFolder folder;
    std::wstring copy = folder.File(L"fault-names-without-dbghelp.exe");
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
    const std::wstring key = L"Software\\Wine\\AppDefaults\\fault-names-without-dbghelp.exe\\DllOverrides";
    // An empty override disables the DLL.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"dbghelp", REG_SZ, L"", sizeof(wchar_t)), ERROR_SUCCESS);
    DWORD exitCode = RunChildTest(kWithoutDbghelpTest, 60000, copy);
    RegDeleteTreeW(HKEY_CURRENT_USER, key.substr(0, key.rfind(L'\\')).c_str());
    EXPECT_EQ(exitCode, 0u);
}
