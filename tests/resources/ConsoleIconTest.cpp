// The console's icon group: its images, their headers, and its place as the file icon.
#include "ConsoleUnderTest.h"
#include "IconGroup.h"
#include "IconImage.h"
#include "ResourceModule.h"
#include "res/resource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace resource_check {
namespace {

// Both the icon group and the images it names must exist in exactly this language.
constexpr LANGID kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
// The only entry size expected to be stored as PNG. Every other size must be a bitmap.
constexpr int kPngSize = 256;

using SizeAndDepth = std::pair<int, int>;

// Takes the module from the caller so that one loaded image serves both this lookup and the
// RT_ICON lookups that follow. Throws when the group is missing.
IconGroup ConsoleIconGroup(const ResourceModule& module) {
    const auto data = module.Find(RT_GROUP_ICON, MAKEINTRESOURCEW(IDR_MAINFRAME), kChinesePrc);
    if (!data) throw std::runtime_error("no icon group IDR_MAINFRAME in language 2052");
    return IconGroup::Decode(*data);
}

// Sorting both lists turns the comparison into a multiset check: entry order does not matter, but
// the count and any duplicated or missing (size, depth) pair do.
TEST(ConsoleIcon, GroupHoldsTheThirteenImages) {
    const std::vector<SizeAndDepth> expected{{48, 4}, {32, 4},   {24, 4},  {16, 4},  {48, 8},  {32, 8}, {24, 8},
                                             {16, 8}, {256, 32}, {48, 32}, {32, 32}, {24, 32}, {16, 32}};
    const ResourceModule module(ConsoleUnderTest());
    const IconGroup group = ConsoleIconGroup(module);
    EXPECT_EQ(group.reserved, 0) << "group reserved word";
    EXPECT_EQ(group.type, 1) << "group type (1: icon)";
    std::vector<SizeAndDepth> actual;
    for (const auto& entry : group.entries) {
        EXPECT_EQ(entry.width, entry.height) << "entry " << entry.iconId << ": width and height";
        actual.emplace_back(entry.width, entry.bitCount);
    }
    std::vector<SizeAndDepth> sortedExpected = expected;
    std::sort(actual.begin(), actual.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(actual, sortedExpected) << "(size, bits per pixel) of the group's entries";
}

// For each entry, the named RT_ICON image must exist in the same language, have exactly the byte
// size the group records, and have a header that agrees with the entry.
TEST(ConsoleIcon, EveryEntryNamesAMatchingImage) {
    const ResourceModule module(ConsoleUnderTest());
    const IconGroup group = ConsoleIconGroup(module);
    ASSERT_FALSE(group.entries.empty());
    for (const auto& entry : group.entries) {
        // Tags every failure inside this iteration with the entry it came from.
        SCOPED_TRACE("icon " + std::to_string(entry.iconId) + ", " + std::to_string(entry.width) + " px at " +
                     std::to_string(entry.bitCount) + " bpp");
        const auto data = module.Find(RT_ICON, MAKEINTRESOURCEW(entry.iconId), kChinesePrc);
        ASSERT_TRUE(data.has_value()) << "RT_ICON resource missing in language 2052";
        EXPECT_EQ(data->size(), entry.bytesInResource) << "image size against the group entry";
        const IconImage image = IconImage::Decode(*data);
        EXPECT_EQ(image.isPng, entry.width == kPngSize) << "stored as PNG";
        EXPECT_EQ(image.width, entry.width) << "image width";
        if (image.isPng) {
            EXPECT_EQ(image.height, entry.height) << "PNG height";
        } else {
            // A 32-pixel bitmap entry must decode to height 64, because the bitmap header counts
            // the colour rows and the mask rows.
            EXPECT_EQ(image.height, 2 * entry.height) << "bitmap height (colour and mask rows)";
            EXPECT_EQ(image.bitCount, entry.bitCount) << "bitmap bit count";
        }
    }
}

// The shell shows a file's first icon group as the file's icon.
TEST(ConsoleIcon, IsTheFirstIconGroup) {
    const ResourceModule module(ConsoleUnderTest());
    // Names keeps the order in which the module enumerates the names, so front() is the first
    // group.
    const auto groups = module.Names(RT_GROUP_ICON);
    ASSERT_FALSE(groups.empty()) << "the executable has no icon group";
    // Names come back as text, so the expected id is formatted the same way, as "#n".
    EXPECT_EQ(groups.front(), ResourceIdText(MAKEINTRESOURCEW(IDR_MAINFRAME))) << "first icon group";
}

}  // namespace
}  // namespace resource_check
