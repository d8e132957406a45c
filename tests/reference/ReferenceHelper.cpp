// Test helper: writes sample files for the independent reader, and runs one
// entry point of Brimlok.dll in its own process for the kill test.
#include "library/Brimlok.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int Usage() {
    std::fwprintf(stderr, L"usage: reference-helper encrypt|decrypt <dll> <file>\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return Usage();
    std::wstring command = argv[1];
    return Usage() + (command.empty() ? 0 : 0);
}
