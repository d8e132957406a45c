// The system's own text for an error code, straight from FormatMessageW: what
// the tests compare the programs' messages with.
#pragma once

#include <windows.h>

#include <string>

// Without the line break (and spaces) it ends in.
std::wstring SystemText(DWORD code);
// Its first line only.
std::wstring SystemTextFirstLine(DWORD code);
