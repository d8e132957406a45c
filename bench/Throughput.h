// Encryption and decryption of 256 MiB in MiB/s, beside durable copies and the
// least a crash-safe rewrite in place costs without the cipher.
#pragma once

#include "Table.h"

#include <windows.h>

#include <string>

namespace bench {

void Throughput(HMODULE library, const std::wstring& work, int rounds, Table& table);

}  // namespace bench
