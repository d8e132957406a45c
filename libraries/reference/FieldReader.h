// Big-endian fields of the area's own files, written and read front to back;
// any overrun while reading is damage to the file named, never a crash.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace reflib {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value);
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value);
void Put64(std::vector<std::uint8_t>& out, std::uint64_t value);

class FieldReader {
public:
    FieldReader(std::span<const std::uint8_t> bytes, const std::wstring& where) : m_bytes(bytes), m_where(where) {}

    std::span<const std::uint8_t> Take(std::size_t count);
    std::uint16_t Get16();
    std::uint32_t Get32();
    std::uint64_t Get64();
    std::size_t offset() const { return m_offset; }
    bool AtEnd() const { return m_offset == m_bytes.size(); }
    // Throws AreaDamaged for the file named.
    [[noreturn]] void Damaged(const wchar_t* detail) const;

private:
    std::span<const std::uint8_t> m_bytes;
    const std::wstring& m_where;
    std::size_t m_offset = 0;
};

}  // namespace reflib
