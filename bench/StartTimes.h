// Start times to the first window that shows an outcome: the console, the console
// beside a library that does nothing, and a bare dialog with and without a box.
#pragma once

#include "Table.h"

#include <string>

namespace bench {

// The console copied beside the null library into the work folder; returns the copy.
std::wstring NullConsole(const std::wstring& console, const std::wstring& self, const std::wstring& work);
void StartTimes(const std::wstring& console, const std::wstring& nullConsole, const std::wstring& bare, int rounds,
                Table& table);

}  // namespace bench
