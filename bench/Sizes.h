// The sizes of the release's files and of its ZIP, beside a bare dialog's.
#pragma once

#include "Table.h"

#include <string>

namespace bench {

void Sizes(const std::wstring& release, const std::wstring& bare, const std::wstring& zip, Table& table);

}  // namespace bench
