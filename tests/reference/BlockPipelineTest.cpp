// The pipeline that overlaps sealing with the file's reading and writing, with
// blocks of a few bytes so that every hand-over between the caller and the
// helper is met: each block once, in order, the last one marked, failures
// stopping the run where they happened.
#include "BlockPipeline.h"
#include "MemoryStreams.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using reflib::BlockPipeline;

constexpr std::size_t kBlock = 8;

struct Seen {
    std::uint64_t index;
    std::size_t size;
    bool last;
    bool operator==(const Seen&) const = default;
};

std::vector<std::uint8_t> Counting(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

// What the transform must see for a source of this size: full blocks, then a short or empty last one.
std::vector<Seen> ExpectedBlocks(std::size_t size) {
    std::vector<Seen> blocks;
    std::size_t count = size == 0 ? 1 : (size + kBlock - 1) / kBlock;
    for (std::size_t i = 0; i < count; ++i) blocks.push_back({i, std::min(kBlock, size - i * kBlock), i + 1 == count});
    return blocks;
}

// Each output block is its input with its index in front.
std::size_t Tagged(std::uint64_t index, std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
    output[0] = static_cast<std::uint8_t>(index);
    std::copy(input.begin(), input.end(), output.begin() + 1);
    return input.size() + 1;
}

std::vector<std::uint8_t> TaggedBlocks(const std::vector<std::uint8_t>& source, std::uint64_t blocks) {
    std::vector<std::uint8_t> out;
    for (std::uint64_t i = 0; i < blocks; ++i) {
        out.push_back(static_cast<std::uint8_t>(i));
        std::size_t from = std::min(source.size(), i * kBlock), to = std::min(source.size(), from + kBlock);
        out.insert(out.end(), source.begin() + static_cast<std::ptrdiff_t>(from),
                   source.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return out;
}

// Slow to write: the helper runs ahead, so a failure is met with blocks still waiting to be written.
class SlowSink final : public reflib::ByteSink {
public:
    void Write(std::span<const std::uint8_t> data) override {
        Sleep(2);
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    std::vector<std::uint8_t> bytes;
};

class ThrowingSink final : public reflib::ByteSink {
public:
    explicit ThrowingSink(int writes) : m_writes(writes) {}
    void Write(std::span<const std::uint8_t>) override {
        if (--m_writes < 0) throw std::runtime_error("disk full");
    }

private:
    int m_writes;
};

TEST(BlockPipeline, HandsEveryBlockOnceInOrderWithTheLastMarked) {
    for (std::uint64_t inlineBlocks : {0, 1, 2, 1000}) {
        for (std::size_t size : {0, 1, 7, 8, 9, 16, 24, 25, 80, 1001}) {
            SCOPED_TRACE("inline blocks " + std::to_string(inlineBlocks) + ", size " + std::to_string(size));
            std::vector<std::uint8_t> bytes = Counting(size);
            reftest::MemorySource source(bytes);
            reftest::MemorySink sink;
            std::vector<Seen> seen;
            std::mutex seenLock;
            BlockPipeline pipeline(kBlock, kBlock + 1, inlineBlocks);
            pipeline.Run(source, sink, [&](std::uint64_t index, auto input, bool last, auto output) {
                std::lock_guard lock(seenLock);
                seen.push_back({index, input.size(), last});
                return Tagged(index, input, output);
            });
            EXPECT_EQ(seen, ExpectedBlocks(size));
            EXPECT_EQ(sink.bytes, TaggedBlocks(bytes, ExpectedBlocks(size).size()));
        }
    }
}

TEST(BlockPipeline, AFailedBlockEndsTheRunWithOnlyTheBlocksBeforeItWritten) {
    const std::vector<std::uint8_t> bytes = Counting(100);
    for (std::uint64_t inlineBlocks : {0, 1000}) {
        for (std::uint64_t failing : {0, 1, 5, 12}) {
            SCOPED_TRACE("inline blocks " + std::to_string(inlineBlocks) + ", failing " + std::to_string(failing));
            reftest::MemorySource source(bytes);
            SlowSink sink;
            BlockPipeline pipeline(kBlock, kBlock + 1, inlineBlocks);
            EXPECT_THROW(pipeline.Run(source, sink,
                                      [&](std::uint64_t index, auto input, bool, auto output) {
                                          if (index == failing)
                                              throw std::invalid_argument("block " + std::to_string(index));
                                          return Tagged(index, input, output);
                                      }),
                         std::invalid_argument);
            EXPECT_EQ(sink.bytes, TaggedBlocks(bytes, failing));
        }
    }
}

TEST(BlockPipeline, AFailedWriteEndsTheRunAndStopsTheHelper) {
    const std::vector<std::uint8_t> bytes = Counting(400);
    reftest::MemorySource source(bytes);
    ThrowingSink sink(3);
    BlockPipeline pipeline(kBlock, kBlock + 1, 0);
    EXPECT_THROW(
        pipeline.Run(source, sink,
                     [](std::uint64_t index, auto input, bool, auto output) { return Tagged(index, input, output); }),
        std::runtime_error);
}

}  // namespace
