/*
 * Reads fields in order through a bounds-checked cursor over borrowed bytes. Every read goes
 * through Need, which throws out_of_range with the offsets instead of reading past the end.
 */
#include "ByteReader.h"

#include <algorithm>
#include <stdexcept>

namespace resource_check {

ByteReader::ByteReader(std::span<const std::byte> data, std::size_t offset) : data_(data), offset_(offset) {
    if (offset_ > data_.size()) throw std::out_of_range("offset " + std::to_string(offset_) + " lies beyond the data");
}

void ByteReader::Need(std::size_t count) const {
    if (count > Remaining()) {
        throw std::out_of_range("data ends at byte " + std::to_string(data_.size()) + ", reading " +
                                std::to_string(count) + " bytes at " + std::to_string(offset_));
    }
}

std::uint8_t ByteReader::U8() {
    Need(1);
    return std::to_integer<std::uint8_t>(data_[offset_++]);
}

std::uint16_t ByteReader::U16() {
    const std::uint16_t low = U8();
    // The low byte is read first, so bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(low | (U8() << 8));
}

std::int16_t ByteReader::I16() { return static_cast<std::int16_t>(U16()); }

std::uint32_t ByteReader::U32() {
    const std::uint32_t low = U16();
    return low | (static_cast<std::uint32_t>(U16()) << 16);
}

std::uint32_t ByteReader::U32BigEndian() {
    std::uint32_t value = 0;
    // Most significant byte first: 0x12 0x34 0x56 0x78 gives 0x12345678.
    for (int i = 0; i < 4; ++i) value = (value << 8) | U8();
    return value;
}

std::wstring ByteReader::WideText() {
    std::wstring text;
    // A text with no zero unit before the end throws from U16.
    for (std::uint16_t unit = U16(); unit != 0; unit = U16()) text.push_back(static_cast<wchar_t>(unit));
    return text;
}

std::span<const std::byte> ByteReader::Bytes(std::size_t count) {
    Need(count);
    const auto bytes = data_.subspan(offset_, count);
    offset_ += count;
    return bytes;
}

void ByteReader::Skip(std::size_t count) { Bytes(count); }

void ByteReader::Align(std::size_t alignment) {
    const std::size_t misalignment = offset_ % alignment;
    // Trailing padding may be cut off at the very end of a resource.
    if (misalignment != 0) offset_ = std::min(data_.size(), offset_ + alignment - misalignment);
}

}  // namespace resource_check
