// Reads a source a block at a time and writes each block's transform to a sink.
// Blocks of several chunks: under Wine each read and write call has a fixed cost
// that 64 KiB calls pay four times as often, for no gain.
#pragma once

#include "ByteSink.h"
#include "ByteSource.h"

#include <cstdint>
#include <functional>
#include <span>

namespace reflib {

class BlockTransform {
public:
    // A block's number, its bytes (short, or empty, only when it is the last), and
    // whether it is the last; writes into output and returns the count written.
    using Function = std::function<std::size_t(std::uint64_t index, std::span<const std::uint8_t> input, bool last,
                                               std::span<std::uint8_t> output)>;

    // A block is read ahead: only then is it known whether the one before is the
    // last. A failure of the function ends the run with the blocks before the
    // failed one written, and nothing of it or after it.
    static void Run(ByteSource& source, ByteSink& sink, std::size_t inputSize, std::size_t outputSize,
                    const Function& function);
};

}  // namespace reflib
