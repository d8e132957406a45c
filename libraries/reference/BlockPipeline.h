// Reads a source block by block and writes the transform of each block to a
// sink, in order. Past the first blocks a helper thread transforms one block
// while the caller writes the block before it and reads the blocks after it:
// sealing then runs beside the file's reading and writing instead of between.
#pragma once

#include "ByteSink.h"
#include "ByteSource.h"
#include "WipingAllocator.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>

namespace reflib {

class BlockPipeline {
public:
    // A block's number, its bytes (short, or empty, only when it is the last), and
    // whether it is the last; writes into output and returns the count written.
    using Transform = std::function<std::size_t(std::uint64_t index, std::span<const std::uint8_t> input, bool last,
                                                std::span<std::uint8_t> output)>;

    // Files up to this many blocks are transformed on the caller's thread alone:
    // a small file costs no thread, and under Wine a thread's memory stays.
    static constexpr std::uint64_t kInlineBlocks = 32;

    BlockPipeline(std::size_t inputSize, std::size_t outputSize, std::uint64_t inlineBlocks = kInlineBlocks);
    ~BlockPipeline();
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    // An exception of the transform comes out of Run after every block before
    // the failed one was written, and nothing of the failed one or after it.
    void Run(ByteSource& source, ByteSink& sink, const Transform& transform);

private:
    // One for the block being written, one being transformed, one read ahead:
    // whether a block is the last is known only once the next has been read.
    static constexpr std::size_t kSlots = 3;

    struct Slot {
        SecureBytes input;
        SecureBytes output;
        std::size_t inputCount = 0;
        std::size_t outputCount = 0;
    };

    bool CanTransform() const;
    bool CanRead() const;
    bool Finished() const;
    void ReadBlock(ByteSource& source);
    void TransformBlock();
    void WriteBlock(ByteSink& sink);
    void StartHelper();
    void StopHelper();
    static DWORD WINAPI HelperMain(LPVOID self);
    void TransformWhileThereAreBlocks();

    std::size_t m_inputSize;
    std::size_t m_outputSize;
    std::uint64_t m_inlineBlocks;
    std::array<Slot, kSlots> m_slots;
    const Transform* m_transform = nullptr;

    // Counts of blocks read, transformed and written; the three advance in this order.
    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_changed = CONDITION_VARIABLE_INIT;
    std::uint64_t m_read = 0;
    std::uint64_t m_transformed = 0;
    std::uint64_t m_written = 0;
    bool m_endSeen = false;
    bool m_abandoned = false;
    bool m_helperTried = false;
    std::exception_ptr m_failure;
    UniqueKernelHandle m_helper;
};

}  // namespace reflib
