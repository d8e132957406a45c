// In-memory byte streams, so the stream cipher can be driven without files.
#pragma once

#include "ByteSink.h"
#include "ByteSource.h"

#include <algorithm>
#include <vector>

namespace reftest {

// Hands out a caller's vector by reference, in order; the vector must outlive the source and stay
// unchanged while it is read.
class MemorySource final : public reflib::ByteSource {
public:
    explicit MemorySource(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    std::size_t Read(std::span<std::uint8_t> buffer) override {
        // Copies what fits in the buffer; once the offset reaches the end, count is 0, which
        // signals the end of the data.
        std::size_t count = std::min(buffer.size(), m_bytes.size() - m_offset);
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_offset), count, buffer.begin());
        m_offset += count;
        return count;
    }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_offset = 0;
};

// Collects every write at the end of a public vector, so a test can compare the whole output at
// once.
class MemorySink final : public reflib::ByteSink {
public:
    void Write(std::span<const std::uint8_t> data) override { bytes.insert(bytes.end(), data.begin(), data.end()); }
    std::vector<std::uint8_t> bytes;
};

}  // namespace reftest
