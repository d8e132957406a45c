/*
 * Appends text into a caller's fixed array and truncates silently. Each call leaves the buffer
 * terminated, with one slot kept for the terminator.
 */
#include "FixedText.h"

FixedText::FixedText(wchar_t* buffer, std::size_t capacity) : m_buffer(buffer), m_capacity(capacity) {
    if (m_capacity > 0) m_buffer[0] = L'\0';
}

FixedText& FixedText::Append(const wchar_t* text) {
    std::size_t length = 0;
    while (text[length] != L'\0') ++length;
    return Append(text, length);
}

FixedText& FixedText::Append(const wchar_t* text, std::size_t length) {
    // A zero capacity has no room even for the terminator, so nothing is written.
    if (m_capacity == 0) return *this;
    // Stops at capacity minus one, so the terminator written next always fits.
    for (std::size_t index = 0; index < length && m_length + 1 < m_capacity; ++index)
        m_buffer[m_length++] = text[index];
    m_buffer[m_length] = L'\0';
    return *this;
}

FixedText& FixedText::AppendNumber(unsigned long long value, unsigned base, unsigned minimumDigits) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    // 64 binary digits at most, plus any padding asked for.
    wchar_t reversed[128];
    std::size_t count = 0;
    // Digits come out least significant first. For example, 0x1A2B with minimumDigits 6 gives
    // "B2A100", which is then appended backwards as "001A2B".
    do {
        reversed[count++] = kDigits[value % base];
        value /= base;
    } while ((value != 0 || count < minimumDigits) && count < sizeof reversed / sizeof reversed[0]);
    while (count > 0) Append(&reversed[--count], 1);
    return *this;
}
