/*
 * Runs a transform over a source one block at a time, reading the next block before transforming
 * the current one so the last flag is right, with two input buffers swapped in turn and one output
 * buffer.
 */
#include "BlockTransform.h"

#include "WipingAllocator.h"

#include <utility>

namespace reflib {

void BlockTransform::Run(ByteSource& source, ByteSink& sink, std::size_t inputSize, std::size_t outputSize,
                         const Function& function) {
    // Either side may be plaintext: every buffer is wiped when freed.
    SecureBytes current(inputSize), next(inputSize), output(outputSize);
    std::size_t count = source.Read(current);
    for (std::uint64_t index = 0;; ++index) {
        bool last = count < inputSize;
        std::size_t nextCount = 0;
        if (!last) {
            nextCount = source.Read(next);
            // An empty source still gets one call: count 0 and last true.
            last = nextCount == 0;
        }
        std::size_t written = function(index, std::span<const std::uint8_t>(current.data(), count), last, output);
        sink.Write(std::span<const std::uint8_t>(output.data(), written));
        if (last) return;
        std::swap(current, next);
        count = nextCount;
    }
}

}  // namespace reflib
