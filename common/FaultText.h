// Names for what went wrong in a call: the exception by its code, the code
// address by module and offset.
#pragma once

#include "FixedText.h"

#include <windows.h>

#include <cstdint>
#include <string>

// In Chinese, like the rest of the console: "访问冲突" for 0xC0000005.
std::wstring ExceptionName(DWORD code);
// "0xC0000005": eight hexadecimal digits.
std::wstring HexCode(DWORD code);
// "0x0000000000000010": at least this many digits, as wide as a pointer unless
// told otherwise. Of 64 bits, so an address another process reported fits too.
std::wstring HexAddress(std::uint64_t address, int digits = 2 * sizeof(void*));
// "Brimlok.dll+0x1A2B"; the bare address when no module holds it.
std::wstring CodeLocation(const void* address);

// The same texts written without the heap, for a report made when the heap may
// be damaged: the functions above are built on these.
const wchar_t* ExceptionNameText(DWORD code);
void AppendHexCode(FixedText& text, DWORD code);
void AppendHexAddress(FixedText& text, std::uint64_t address, int digits = 2 * sizeof(void*));
void AppendCodeLocation(FixedText& text, const void* address);
