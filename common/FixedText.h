// Text built in an array the caller owns, never on the heap: for a report made
// when the heap may be damaged. Cut to fit, and always terminated.
#pragma once

#include <cstddef>

class FixedText {
public:
    FixedText(wchar_t* buffer, std::size_t capacity);
    template <std::size_t Capacity>
    explicit FixedText(wchar_t (&buffer)[Capacity]) : FixedText(buffer, Capacity) {}

    FixedText& Append(const wchar_t* text);
    FixedText& Append(const wchar_t* text, std::size_t length);
    // Upper-case digits in base 2 to 16, padded with zeros to at least minimumDigits.
    FixedText& AppendNumber(unsigned long long value, unsigned base, unsigned minimumDigits = 1);

    const wchar_t* Text() const { return m_buffer; }
    std::size_t Length() const { return m_length; }

private:
    wchar_t* m_buffer;
    std::size_t m_capacity;
    std::size_t m_length = 0;
};
