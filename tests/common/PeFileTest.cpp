#include "TestPaths.h"
#include "common/Files.h"
#include "common/PeFile.h"
#include "common/TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

bool Imports(const PeFile& file, std::string name) {
    return std::any_of(file.imports.begin(), file.imports.end(), [&](std::string import) {
        std::transform(import.begin(), import.end(), import.begin(), [](unsigned char c) { return std::tolower(c); });
        return import == name;
    });
}

TEST(PeFileTest, ABuiltLibraryIsADllOfThisMachineWithItsImports) {
    PeFile file = PeFile::Read(testpaths::kStandInDll);
    ASSERT_EQ(file.kind, PeFile::Kind::Module);
    EXPECT_EQ(file.machine, PeFile::ThisMachine());
    EXPECT_TRUE(file.isDll);
    EXPECT_TRUE(Imports(file, "kernel32.dll"));
    EXPECT_TRUE(Imports(file, "user32.dll"));
}

TEST(PeFileTest, AProgramIsNoDll) {
    PeFile file = PeFile::Read(testpaths::kConsoleExe);
    ASSERT_EQ(file.kind, PeFile::Kind::Module);
    EXPECT_EQ(file.machine, PeFile::ThisMachine());
    EXPECT_FALSE(file.isDll);
    EXPECT_TRUE(Imports(file, "kernel32.dll"));
}

TEST(PeFileTest, FilesThatAreNoModuleAreToldApart) {
    TempFolder folder;
    std::wstring text = folder.File(L"text.dll");
    std::wstring dosOnly = folder.File(L"dos-only.dll");
    // An MZ header whose PE offset points past the end of the file.
    std::string dos(64, '\0');
    dos[0] = 'M';
    dos[1] = 'Z';
    dos[60] = 0x40;
    dos[61] = 0x10;
    ASSERT_TRUE(WriteWholeFile(text, "MX not a module"));
    ASSERT_TRUE(WriteWholeFile(dosOnly, dos));
    EXPECT_EQ(PeFile::Read(text).kind, PeFile::Kind::NoMzHeader);
    EXPECT_EQ(PeFile::Read(dosOnly).kind, PeFile::Kind::NoPeHeader);
    PeFile missing = PeFile::Read(folder.File(L"missing.dll"));
    EXPECT_EQ(missing.kind, PeFile::Kind::Unreadable);
    EXPECT_EQ(missing.readError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
