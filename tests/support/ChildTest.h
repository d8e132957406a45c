// A test of this program run again in a child process of its own, for what a
// test process must not do to itself (die of a fault) or must show from a
// clean start (which modules a fresh process has loaded).
#pragma once

#include <windows.h>

#include <string>

// Runs this program (or a copy of it at program) with --gtest_filter=test
// (a DISABLED_ one too); its exit code, STILL_ACTIVE when it was ended after
// the deadline, or the error of CreateProcessW.
DWORD RunChildTest(const char* test, DWORD timeoutMs, std::wstring program = {});
