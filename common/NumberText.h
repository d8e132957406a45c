// Numbers as text, written by hand: the C runtime's formatter (behind swprintf
// and std::to_wstring) brings its whole floating-point machinery into each
// program that uses it, for what is only ever an integer here.
#pragma once

#include <string>

// "4096".
std::wstring DecimalText(unsigned long long value);
// Upper-case hexadecimal without a prefix, padded with zeros to at least minimumDigits: "1A2B".
std::wstring HexText(unsigned long long value, unsigned minimumDigits = 1);
