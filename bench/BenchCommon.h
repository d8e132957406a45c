// What every part of the benchmark shares: the clock, a timed run after a pause,
// the library's entry points, the files it is measured on, a started process.
#pragma once

#include "common/ProcAddress.h"
#include "common/UniqueHandle.h"
#include "library/Brimlok.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace bench {

constexpr std::uint64_t kMiB = 1024 * 1024;
// Between two measured runs: the previous run's write-back and freed blocks settle.
constexpr DWORD kPauseMs = 150;

double Seconds();
// One timed run after a pause.
double Timed(const std::function<void()>& run);

// A missing entry point ends the benchmark: a figure without it means nothing.
template <class Function>
Function Entry(HMODULE library, const char* name) {
    FARPROC found = GetProcAddress(library, name);
    if (found == nullptr) {
        std::fprintf(stderr, "missing %s\n", name);
        ExitProcess(3);
    }
    return AsFunction<Function>(found);
}

// The library's failure text, empty on success.
std::wstring Call(decltype(&Brimlok_EncFile) function, const std::wstring& path);
void CallOrFail(decltype(&Brimlok_EncFile) function, const std::wstring& path);
// The area made before anything is measured, as the console makes it at start.
void CreateArea(HMODULE library);
// Bytes that do not compress, flushed.
void WritePattern(const std::wstring& path, std::uint64_t size);
UniqueKernelHandle Start(const std::wstring& commandLine, const wchar_t* folder = nullptr);

}  // namespace bench

#define ENTRY(library, function) bench::Entry<decltype(&function)>(library, #function)
