// A temporary folder is new, its own, and gone with everything in it afterwards.
#include "SystemText.h"
#include "TestFiles.h"
#include "common/SystemError.h"
#include "common/TempFolder.h"
#include "common/Utf8.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

bool IsFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

TEST(TempFolder, IsANewEmptyFolderUnderTheTemporaryFolderWithTheGivenPrefix) {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    TempFolder first(L"common-test-");
    TempFolder second(L"common-test-");
    EXPECT_NE(first.Path(), second.Path());
    for (const TempFolder* folder : {&first, &second}) {
        EXPECT_TRUE(IsFolder(folder->Path()));
        EXPECT_EQ(folder->Path().rfind(std::wstring(temp) + L"common-test-", 0), 0u);
        EXPECT_TRUE(folder->Names().empty());
    }
    EXPECT_EQ(first.File(L"a.txt"), first.Path() + L"\\a.txt");
}

TEST(TempFolder, GoesWithNestedFoldersAndReadOnlyFiles) {
    std::wstring path;
    {
        TempFolder folder;
        path = folder.Path();
        ASSERT_TRUE(CreateDirectoryW(folder.File(L"inner").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(folder.File(L"inner\\深处").c_str(), nullptr));
        WriteFileBytes(folder.File(L"inner\\深处\\file.bin"), "bytes");
        WriteFileBytes(folder.File(L"read-only.txt"), "kept?");
        ASSERT_TRUE(SetFileAttributesW(folder.File(L"read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY));
        EXPECT_EQ(folder.Names().size(), 2u);
    }
    EXPECT_FALSE(FileExists(path));
}

TEST(TempFolder, RemoveSaysWhetherItIsGone) {
    TempFolder folder;
    WriteFileBytes(folder.File(L"file.txt"), "x");
    EXPECT_TRUE(folder.Remove());
    EXPECT_FALSE(FileExists(folder.Path()));
}

TEST(TempFolder, ThatCannotBeMadeSaysWhichCallFailedOnWhatAndWhy) {
    try {
        TempFolder folder(L"no-such-folder\\common-test-");
        FAIL() << "made " << ToUtf8(folder.Path());
    } catch (const SystemError& error) {
        EXPECT_EQ(error.Code(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
        EXPECT_EQ(error.Doing().rfind(L"CreateDirectoryW ", 0), 0u) << ToUtf8(error.Doing());
        EXPECT_NE(error.Doing().find(L"\\no-such-folder\\common-test-"), std::wstring::npos) << ToUtf8(error.Doing());
        EXPECT_EQ(error.Message(), error.Doing() + L" failed: error 3 (" + SystemText(ERROR_PATH_NOT_FOUND) + L")");
        EXPECT_EQ(error.what(), ToUtf8(error.Doing()) + " failed: error 3");
    }
}
