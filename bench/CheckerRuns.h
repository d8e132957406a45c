// The run time of the release's checker against the release's library, to its end.
#pragma once

#include "Table.h"

#include <string>

namespace bench {

void CheckerRuns(const std::wstring& release, int rounds, Table& table);

}  // namespace bench
