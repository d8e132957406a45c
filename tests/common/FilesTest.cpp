#include "common/Files.h"
#include "common/TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FilesTest, WholeFileWrittenReplacesAndReadsBackExactly) {
    TempFolder folder;
    std::wstring path = folder.File(L"bytes.bin");
    const std::string longer("first\r\nsecond\0third\n", 20);
    ASSERT_TRUE(WriteWholeFile(path, longer));
    EXPECT_EQ(ReadWholeFile(path), longer);
    // A shorter text leaves nothing of the longer one behind it.
    ASSERT_TRUE(WriteWholeFile(path, "new"));
    EXPECT_EQ(ReadWholeFile(path), "new");
    ASSERT_TRUE(WriteWholeFile(path, ""));
    EXPECT_EQ(ReadWholeFile(path), "");
}

TEST(FilesTest, MissingFileReadsEmptyAndUnwritablePathFails) {
    TempFolder folder;
    EXPECT_EQ(ReadWholeFile(folder.File(L"missing.bin")), "");
    SetLastError(0);
    EXPECT_FALSE(WriteWholeFile(folder.File(L"no-such-folder\\file.bin"), "x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
