// The memory an encryption takes: the peak working set of a child process that
// encrypts once, beside the same process creating the area only.
#pragma once

#include "Table.h"

#include <windows.h>

#include <string>

namespace bench {

// The child modes, each reporting its peak working set to a file:
//   child-encrypt <Brimlok.dll> <file> <report>   (one encryption)
//   child-idle <Brimlok.dll> <report>             (creating the area only)
int Child(int argc, wchar_t** argv);
void WorkingSets(HMODULE library, const std::wstring& self, const std::wstring& dll, const std::wstring& work,
                 int rounds, Table& table);

}  // namespace bench
