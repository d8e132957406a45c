/*
 * Writes and reads big-endian integers: the Put functions append the most significant byte first,
 * and FieldReader walks a byte span with one advancing offset, each Get taking its bytes through
 * Take and Get64 reading two Get32 halves, high half first.
 */
#include "FieldReader.h"

#include "AreaError.h"

namespace reflib {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void Put64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    Put32(out, static_cast<std::uint32_t>(value >> 32));
    Put32(out, static_cast<std::uint32_t>(value));
}

std::span<const std::uint8_t> FieldReader::Take(std::size_t count) {
    // The offset never exceeds the size, so the subtraction cannot wrap; a field running past the
    // end throws instead of reading beyond the span.
    if (count > m_bytes.size() - m_offset) Damaged(L"文件不完整");
    auto part = m_bytes.subspan(m_offset, count);
    m_offset += count;
    return part;
}

std::uint16_t FieldReader::Get16() {
    auto part = Take(2);
    // For example, bytes 0x12 0x34 give 0x1234.
    return static_cast<std::uint16_t>((part[0] << 8) | part[1]);
}

std::uint32_t FieldReader::Get32() {
    auto part = Take(4);
    return (std::uint32_t{part[0]} << 24) | (std::uint32_t{part[1]} << 16) | (std::uint32_t{part[2]} << 8) | part[3];
}

std::uint64_t FieldReader::Get64() {
    std::uint64_t high = Get32();
    return (high << 32) | Get32();
}

void FieldReader::Damaged(const wchar_t* detail) const {
    // Every read fault names m_where, a reference the reader holds, so that string must outlive
    // the reader.
    throw AreaError(Failure::AreaDamaged, m_where, ERROR_INVALID_DATA, detail);
}

}  // namespace reflib
