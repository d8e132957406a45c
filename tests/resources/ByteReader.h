// Reads little-endian fields from a resource's bytes, refusing to run past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace resource_check {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::byte> data, std::size_t offset = 0);

    std::uint8_t U8();
    std::uint16_t U16();
    std::int16_t I16();
    std::uint32_t U32();
    std::uint32_t U32BigEndian();
    // A zero-terminated UTF-16 text; the terminator is consumed, not returned.
    std::wstring WideText();
    std::span<const std::byte> Bytes(std::size_t count);
    void Skip(std::size_t count);
    // Moves forward to the next multiple of alignment, counted from the start of the data.
    void Align(std::size_t alignment);

    std::size_t Offset() const { return offset_; }
    std::size_t Remaining() const { return data_.size() - offset_; }

private:
    void Need(std::size_t count) const;

    std::span<const std::byte> data_;
    std::size_t offset_;
};

}  // namespace resource_check
