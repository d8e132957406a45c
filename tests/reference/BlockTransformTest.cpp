// Block by block, with blocks of a few bytes: each block once, in order, the
// last one marked (short, empty or full), a failure stopping the run where it happened.
#include "BlockTransform.h"
#include "MemoryStreams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using reflib::BlockTransform;

// Blocks of eight bytes keep every boundary case small: a source of 9 bytes already splits into a
// full block and a one-byte last block.
constexpr std::size_t kBlock = 8;

// One call of the transform as it was recorded, with the block index, the input length and the
// last flag; the defaulted equality lets whole sequences be compared with EXPECT_EQ.
struct Seen {
    std::uint64_t index;
    std::size_t size;
    bool last;
    bool operator==(const Seen&) const = default;
};

// The bytes run 1, 2, 3 and so on, wrapping from 255 to 0, so a misplaced or repeated block
// changes the output.
std::vector<std::uint8_t> Counting(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

// What the transform must see for a source of this size: full blocks, then a short or empty last one.
std::vector<Seen> ExpectedBlocks(std::size_t size) {
    std::vector<Seen> blocks;
    // An empty source still gives one block, and otherwise the count rounds up. Size 9 gives
    // blocks of 8 and 1, while size 16 gives two full blocks with the second marked last and no
    // empty block after it.
    std::size_t count = size == 0 ? 1 : (size + kBlock - 1) / kBlock;
    for (std::size_t i = 0; i < count; ++i) blocks.push_back({i, std::min(kBlock, size - i * kBlock), i + 1 == count});
    return blocks;
}

// Each output block is its input with its index in front.
std::size_t Tagged(std::uint64_t index, std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
    // The index is cut to one byte, which is enough here because 1001 bytes make 126 blocks; the
    // output holds one byte more than the input, hence kBlock + 1.
    output[0] = static_cast<std::uint8_t>(index);
    std::copy(input.begin(), input.end(), output.begin() + 1);
    return input.size() + 1;
}

std::vector<std::uint8_t> TaggedBlocks(const std::vector<std::uint8_t>& source, std::uint64_t blocks) {
    std::vector<std::uint8_t> out;
    for (std::uint64_t i = 0; i < blocks; ++i) {
        out.push_back(static_cast<std::uint8_t>(i));
        // Both ends are clamped to the source size, so a block past the data adds only its tag; an
        // empty source with one block gives the single byte 0.
        std::size_t from = std::min(source.size(), i * kBlock), to = std::min(source.size(), from + kBlock);
        out.insert(out.end(), source.begin() + static_cast<std::ptrdiff_t>(from),
                   source.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return out;
}

TEST(BlockTransform, HandsEveryBlockOnceInOrderWithTheLastMarked) {
    for (std::size_t size : {0, 1, 7, 8, 9, 16, 24, 25, 80, 1001}) {
        SCOPED_TRACE("size " + std::to_string(size));
        std::vector<std::uint8_t> bytes = Counting(size);
        reftest::MemorySource source(bytes);
        reftest::MemorySink sink;
        std::vector<Seen> seen;
        BlockTransform::Run(source, sink, kBlock, kBlock + 1,
                            [&](std::uint64_t index, auto input, bool last, auto output) {
                                seen.push_back({index, input.size(), last});
                                return Tagged(index, input, output);
                            });
        EXPECT_EQ(seen, ExpectedBlocks(size));
        EXPECT_EQ(sink.bytes, TaggedBlocks(bytes, ExpectedBlocks(size).size()));
    }
}

TEST(BlockTransform, AFailedBlockEndsTheRunWithOnlyTheBlocksBeforeItWritten) {
    const std::vector<std::uint8_t> bytes = Counting(100);
    // 100 bytes make 13 blocks (0 to 12), so the cases hit the first, the second, a middle and the
    // last block.
    for (std::uint64_t failing : {0, 1, 5, 12}) {
        SCOPED_TRACE("failing " + std::to_string(failing));
        reftest::MemorySource source(bytes);
        reftest::MemorySink sink;
        EXPECT_THROW(BlockTransform::Run(source, sink, kBlock, kBlock + 1,
                                         [&](std::uint64_t index, auto input, bool, auto output) {
                                             if (index == failing) throw std::invalid_argument("a bad block");
                                             return Tagged(index, input, output);
                                         }),
                     std::invalid_argument);
        // Only the blocks before the failing one may reach the sink, and none at all when block 0
        // fails.
        EXPECT_EQ(sink.bytes, TaggedBlocks(bytes, failing));
    }
}

}  // namespace
