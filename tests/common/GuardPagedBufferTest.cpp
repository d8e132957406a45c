// A buffer handed to a library lies between inaccessible memory on both sides,
// with sentinels before its start: how far past either end a stray access is
// still caught, and how far before the start a damaged sentinel is.
#include "common/GuardPagedBuffer.h"
#include "common/ReadableMemory.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

constexpr std::size_t kPage = 4096;

}  // namespace

TEST(GuardPagedBuffer, IsReadableExactlyFromItsSentinelsToItsLastByte) {
    // Sizes as the console's buffers have them, a whole page, and the smallest.
    for (std::size_t bytes : {std::size_t{2048}, std::size_t{520}, kPage, std::size_t{102400}, std::size_t{1}}) {
        SCOPED_TRACE(bytes);
        GuardPagedBuffer buffer(bytes);
        const auto* start = buffer.As<std::uint8_t>();
        const std::uint8_t* end = start + bytes;
        EXPECT_EQ(buffer.Bytes(), bytes);
        EXPECT_TRUE(IsReadable(start, bytes));
        EXPECT_TRUE(IsReadable(start - 1, 1));  // at least one sentinel byte
        for (const std::uint8_t* past : {end, end + kPage, end + GuardPagedBuffer::kGuardBytes - 1}) {
            EXPECT_FALSE(IsReadable(past, 1));
            EXPECT_TRUE(buffer.IsPastEnd(past));
        }
        EXPECT_FALSE(buffer.IsPastEnd(end - 1));
        EXPECT_FALSE(buffer.IsPastEnd(end + GuardPagedBuffer::kGuardBytes));
        EXPECT_TRUE(buffer.IsBeforeStart(start - 1));
        EXPECT_FALSE(buffer.IsBeforeStart(start));
        // Below the sentinels, a page of no access: a write running backwards faults there.
        const std::uint8_t* below = start - 1;
        while (IsReadable(below - 1, 1)) --below;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(below) % kPage, 0u);
        EXPECT_TRUE(buffer.IsBeforeStart(below - 1));
        EXPECT_TRUE(buffer.IsBeforeStart(below - kPage));
        EXPECT_FALSE(buffer.IsBeforeStart(below - kPage - 1));
    }
}

TEST(GuardPagedBuffer, NamesTheDamagedSentinelNearestTheStart) {
    GuardPagedBuffer buffer(2048);
    auto* start = buffer.As<std::uint8_t>();
    EXPECT_TRUE(buffer.SentinelsIntact());
    EXPECT_EQ(buffer.SentinelDamage(), std::nullopt);
    start[-200] = 0;
    EXPECT_EQ(buffer.SentinelDamage(), 200u);
    start[-3] = 0;
    EXPECT_EQ(buffer.SentinelDamage(), 3u);
    EXPECT_FALSE(buffer.SentinelsIntact());
    // The buffer's own bytes are no sentinels: writing all of them damages none.
    GuardPagedBuffer full(kPage);
    for (std::size_t index = 0; index < kPage; ++index) full.As<std::uint8_t>()[index] = 0x5A;
    EXPECT_TRUE(full.SentinelsIntact());
    EXPECT_EQ(full.Contents(), std::vector<std::uint8_t>(kPage, 0x5A));
    full.Clear();
    EXPECT_EQ(full.Contents(), std::vector<std::uint8_t>(kPage, 0));
}

TEST(GuardPagedBuffer, MovedKeepsItsMemory) {
    GuardPagedBuffer first(64);
    auto* start = first.As<std::uint8_t>();
    start[0] = 7;
    GuardPagedBuffer second(std::move(first));
    EXPECT_EQ(second.As<std::uint8_t>(), start);
    EXPECT_EQ(second.As<std::uint8_t>()[0], 7);
    EXPECT_TRUE(IsReadable(start, 64));
}
