/*
 * Formats integers through FixedText into a stack array, then copies the digits into a
 * std::wstring.
 */
#include "NumberText.h"

#include "FixedText.h"

namespace {

std::wstring Digits(unsigned long long value, unsigned base, unsigned minimumDigits) {
    // Holds AppendNumber's 128-digit cap plus the terminator, so nothing is cut.
    wchar_t buffer[130];
    FixedText text(buffer);
    text.AppendNumber(value, base, minimumDigits);
    return std::wstring(text.Text(), text.Length());
}

}  // namespace

std::wstring DecimalText(unsigned long long value) { return Digits(value, 10, 1); }

std::wstring HexText(unsigned long long value, unsigned minimumDigits) { return Digits(value, 16, minimumDigits); }
