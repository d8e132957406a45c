#include "TempDir.h"
#include "common/Files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(FilesTest, WholeFileWrittenReplacesAndReadsBackExactly) {
    TempDir folder;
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
    TempDir folder;
    EXPECT_EQ(ReadWholeFile(folder.File(L"missing.bin")), "");
    SetLastError(0);
    EXPECT_FALSE(WriteWholeFile(folder.File(L"no-such-folder\\file.bin"), "x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FilesTest, FolderTreeRemovedWithNestedAndReadOnlyEntries) {
    TempDir folder;
    std::wstring tree = folder.File(L"tree");
    ASSERT_TRUE(CreateDirectoryW(tree.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((tree + L"\\inner").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((tree + L"\\inner\\deeper").c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(tree + L"\\top.txt", "top"));
    ASSERT_TRUE(WriteWholeFile(tree + L"\\inner\\deeper\\leaf.txt", "leaf"));
    ASSERT_TRUE(WriteWholeFile(tree + L"\\inner\\locked.txt", "locked"));
    ASSERT_TRUE(SetFileAttributesW((tree + L"\\inner\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(WriteWholeFile(folder.File(L"beside.txt"), "beside"));

    EXPECT_TRUE(RemoveFolderTree(tree));
    EXPECT_FALSE(Exists(tree));
    // Only the tree: what lies beside it stays.
    EXPECT_EQ(ReadWholeFile(folder.File(L"beside.txt")), "beside");
    // Already gone counts as gone.
    EXPECT_TRUE(RemoveFolderTree(tree));
}

// A link inside the tree goes with the tree; what it points to stays. The link
// is a symbolic one, where it can be made: Wine makes no junctions, and its
// symbolic links to folders carry the reparse attribute but lead nowhere, so
// there the test is skipped.
TEST(FilesTest, LinkInsideTheTreeIsRemovedNotFollowed) {
    TempDir folder;
    std::wstring target = folder.File(L"target");
    std::wstring tree = folder.File(L"tree");
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(target + L"\\kept.txt", "kept"));
    ASSERT_TRUE(CreateDirectoryW(tree.c_str(), nullptr));
    std::wstring link = tree + L"\\link";
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        GTEST_SKIP() << "this system makes no symbolic link here, error " << GetLastError();
    }
    ASSERT_NE(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    // Only a link that leads somewhere can show that it is not followed.
    if (ReadWholeFile(link + L"\\kept.txt") != "kept") GTEST_SKIP() << "this system's link cannot be followed";

    EXPECT_TRUE(RemoveFolderTree(tree));
    EXPECT_FALSE(Exists(tree));
    EXPECT_EQ(ReadWholeFile(target + L"\\kept.txt"), "kept");
}

}  // namespace
