// The area's metadata: it round-trips, never holds the key in the clear, and
// any changed byte makes it refuse to load.
#include "AreaError.h"
#include "AreaMetadata.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using reflib::AreaMetadata;

// A fresh area with two index entries. One of them is a non-ASCII path, so the round trip also
// covers characters beyond ASCII.
AreaMetadata WithIndex() {
    AreaMetadata metadata = AreaMetadata::CreateNew();
    metadata.AddToIndex(L"C:\\data\\report.docx");
    metadata.AddToIndex(L"C:\\数据\\报告.txt");
    return metadata;
}

TEST(AreaMetadata, RoundTripsIdKeyAndIndex) {
    AreaMetadata metadata = WithIndex();
    // The same path in another case is refused, so the index keeps two entries; removing one of
    // them below leaves exactly one.
    EXPECT_FALSE(metadata.AddToIndex(L"c:\\DATA\\report.docx")) << "paths compare without case";
    AreaMetadata loaded = AreaMetadata::Parse(metadata.Serialize(), L"test");
    EXPECT_EQ(loaded.id(), metadata.id());
    EXPECT_EQ(loaded.key(), metadata.key());
    EXPECT_EQ(loaded.index(), metadata.index());
    EXPECT_TRUE(loaded.RemoveFromIndex(L"C:\\数据\\报告.txt"));
    EXPECT_EQ(loaded.index().size(), 1u);
}

TEST(AreaMetadata, NeverHoldsTheKeyInTheClear) {
    AreaMetadata metadata = WithIndex();
    std::vector<std::uint8_t> bytes = metadata.Serialize();
    const auto& key = metadata.key();
    // With a 32-byte key, the loop checks 25 windows of eight bytes, starting at offsets 0 to 24.
    ASSERT_EQ(key.size(), 32u);
    // Not the whole key, nor any eight bytes of it in a row.
    for (std::size_t start = 0; start + 8 <= key.size(); ++start)
        EXPECT_EQ(std::search(bytes.begin(), bytes.end(), key.begin() + static_cast<std::ptrdiff_t>(start),
                              key.begin() + static_cast<std::ptrdiff_t>(start + 8)),
                  bytes.end())
            << "key bytes " << start << ".. appear in the metadata";
}

TEST(AreaMetadata, RefusesEveryChangedByteAndEveryCut) {
    std::vector<std::uint8_t> bytes = WithIndex().Serialize();
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
        std::vector<std::uint8_t> changed = bytes;
        // Flips one bit at every offset. Each change must fail as AreaDamaged, not with another
        // failure and not pass at all.
        changed[offset] ^= 0x10;
        try {
            AreaMetadata::Parse(changed, L"test");
            ADD_FAILURE() << "a change at byte " << offset << " was accepted";
        } catch (const reflib::AreaError& error) {
            EXPECT_EQ(static_cast<int>(error.failure()), static_cast<int>(reflib::Failure::AreaDamaged)) << offset;
        }
    }
    // Cuts to empty, to seven bytes, to half and to all but the last byte; any AreaError is enough
    // here.
    for (std::size_t length : {std::size_t{0}, std::size_t{7}, bytes.size() / 2, bytes.size() - 1})
        EXPECT_THROW(AreaMetadata::Parse(std::span<const std::uint8_t>(bytes.data(), length), L"test"),
                     reflib::AreaError);
}

}  // namespace
