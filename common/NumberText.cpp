#include "NumberText.h"

namespace {

// Digits of value in base, least significant first, at least minimumDigits of them.
std::wstring Digits(unsigned long long value, unsigned base, unsigned minimumDigits) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring reversed;
    do {
        reversed.push_back(kDigits[value % base]);
        value /= base;
    } while (value != 0 || reversed.size() < minimumDigits);
    return std::wstring(reversed.rbegin(), reversed.rend());
}

}  // namespace

std::wstring DecimalText(unsigned long long value) { return Digits(value, 10, 1); }

std::wstring HexText(unsigned long long value, unsigned minimumDigits) { return Digits(value, 16, minimumDigits); }
