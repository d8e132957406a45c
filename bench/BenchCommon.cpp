/*
 * Shared benchmark helpers: a clock built on the performance counter, a timed run after a pause,
 * library calls that return or enforce the error text, area creation, incompressible test files
 * and process starts. Failures that would make a figure meaningless end the process with code 4 or
 * 5.
 */
#include "BenchCommon.h"

#include <algorithm>
#include <array>
#include <vector>

namespace bench {

double Seconds() {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // The count is divided by the ticks per second, so only the difference of two calls means
    // anything: 3,000,000 ticks at 10,000,000 per second is 0.3 s.
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Timed(const std::function<void()>& run) {
    // The pause falls outside the measured span.
    Sleep(kPauseMs);
    double start = Seconds();
    run();
    return Seconds() - start;
}

std::wstring Call(decltype(&Brimlok_EncFile) function, const std::wstring& path) {
    std::array<wchar_t, brimlok::kErrorTextCapacity> text{};
    function(path.c_str(), text.data(), brimlok::kErrorTextCapacity);
    // Reads up to the first null, so a buffer the library left untouched (zero-filled by {}) gives
    // an empty string.
    return text.data();
}

void CallOrFail(decltype(&Brimlok_EncFile) function, const std::wstring& path) {
    std::wstring failure = Call(function, path);
    if (failure.empty()) return;
    std::fwprintf(stderr, L"%ls\n", failure.c_str());
    ExitProcess(5);
}

void CreateArea(HMODULE library) {
    std::array<wchar_t, brimlok::kErrorTextCapacity> text{};
    ENTRY(library, Brimlok_CreateSafeBox)(text.data(), brimlok::kErrorTextCapacity);
}

void WritePattern(const std::wstring& path, std::uint64_t size) {
    UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    std::vector<std::uint8_t> block(kMiB);
    std::uint32_t state = 12345;
    for (std::uint64_t written = 0; written < size; written += block.size()) {
        // A linear congruential generator with a fixed seed, so files of equal size always hold
        // equal bytes; each byte keeps the low 8 bits of the state.
        for (std::uint8_t& byte : block) byte = static_cast<std::uint8_t>(state = state * 1664525u + 1013904223u);
        // The last block is cut short: a 1.5 MiB file ends with a 0.5 MiB write.
        DWORD count = static_cast<DWORD>(std::min<std::uint64_t>(block.size(), size - written)), done = 0;
        WriteFile(file.get(), block.data(), count, &done, nullptr);
    }
    FlushFileBuffers(file.get());
}

UniqueKernelHandle Start(const std::wstring& commandLine, const wchar_t* folder) {
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &process)) {
        std::fwprintf(stderr, L"cannot start %ls\n", commandLine.c_str());
        ExitProcess(4);
    }
    CloseHandle(process.hThread);
    return UniqueKernelHandle(process.hProcess);
}

}  // namespace bench
