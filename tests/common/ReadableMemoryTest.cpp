// Reads a fault handler may make: only of memory that is committed, readable
// and not a guard page, checked before the read.
#include "common/ReadableMemory.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct VirtualFree {
    void operator()(void* pages) const { ::VirtualFree(pages, 0, MEM_RELEASE); }
};

constexpr std::size_t kPage = 4096;

// Four pages reserved; the first three committed with the given protections, the last left reserved.
std::unique_ptr<unsigned char, VirtualFree> Pages(DWORD first, DWORD second, DWORD third) {
    auto* base = static_cast<unsigned char*>(VirtualAlloc(nullptr, 4 * kPage, MEM_RESERVE, PAGE_NOACCESS));
    const DWORD protections[] = {first, second, third};
    for (int index = 0; index < 3; ++index) VirtualAlloc(base + index * kPage, kPage, MEM_COMMIT, protections[index]);
    return std::unique_ptr<unsigned char, VirtualFree>(base);
}

}  // namespace

TEST(ReadableMemory, IsCommittedReadableAndNoGuardPage) {
    auto pages = Pages(PAGE_READWRITE, PAGE_READONLY | PAGE_GUARD, PAGE_NOACCESS);
    unsigned char* base = pages.get();
    ASSERT_NE(base, nullptr);
    struct RangeCase {
        std::size_t offset;
        std::size_t size;
        bool readable;
    };
    const RangeCase cases[] = {
        {0, kPage, true},       // committed, read-write
        {kPage - 4, 8, false},  // runs into the guard page
        {kPage, 1, false},      // the guard page
        {2 * kPage, 1, false},  // no access
        {3 * kPage, 1, false},  // reserved only
        {0, 0, true},           // nothing to read
    };
    for (const RangeCase& test : cases) {
        SCOPED_TRACE(test.offset);
        EXPECT_EQ(IsReadable(base + test.offset, test.size), test.readable);
    }
    EXPECT_FALSE(IsReadable(nullptr, 1));
    // Asked about, the guard page is still one: nothing touched it.
    MEMORY_BASIC_INFORMATION region{};
    ASSERT_NE(VirtualQuery(base + kPage, &region, sizeof region), 0u);
    EXPECT_NE(region.Protect & PAGE_GUARD, 0u);
}

TEST(ReadableMemory, CopiesATextUpToTheFirstPageItCannotRead) {
    auto pages = Pages(PAGE_READWRITE, PAGE_NOACCESS, PAGE_NOACCESS);
    unsigned char* base = pages.get();
    ASSERT_NE(base, nullptr);
    // A text with no terminator before the inaccessible page.
    for (std::size_t index = 0; index < kPage; ++index) base[index] = 'a';
    char out[64] = {};
    EXPECT_EQ(ReadTextChecked(reinterpret_cast<const char*>(base + kPage - 5), out, sizeof out), 5u);
    EXPECT_STREQ(out, "aaaaa");
    base[kPage - 2] = '\0';
    EXPECT_EQ(ReadTextChecked(reinterpret_cast<const char*>(base + kPage - 5), out, sizeof out), 3u);
    EXPECT_EQ(ReadTextChecked(reinterpret_cast<const char*>(base), out, 4), 3u);
    EXPECT_STREQ(out, "aaa");
    EXPECT_EQ(ReadPointer(base + kPage), 0u);
}
