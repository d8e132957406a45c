/*
 * Measures how much an encryption raises a process's peak working set. The benchmark starts itself
 * as a child, which loads the library, creates the area, encrypts one file or nothing, and writes
 * its peak working set in bytes to a report file. The parent reads that value back in MiB.
 * Children that only create the area give the baseline, and the largest peak for each file size is
 * compared against their median.
 */
#include "Memory.h"

#include "BenchCommon.h"
#include "Samples.h"
#include "common/UniqueHandle.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <utility>

namespace bench {
namespace {

void ReportPeak(const wchar_t* report) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    if (FILE* out = _wfopen(report, L"w")) {
        std::fprintf(out, "%llu\n", static_cast<unsigned long long>(counters.PeakWorkingSetSize));
        std::fclose(out);
    }
}

double ChildPeakMiB(const std::wstring& self, const std::wstring& arguments, const std::wstring& report) {
    // Deleting the old report first means a child that writes none reads as 0, not as the previous
    // round's value.
    DeleteFileW(report.c_str());
    UniqueKernelHandle child = Start(L"\"" + self + L"\" " + arguments + L" \"" + report + L"\"");
    WaitForSingleObject(child.get(), INFINITE);
    unsigned long long peak = 0;
    if (FILE* in = _wfopen(report.c_str(), L"r")) {
        // An unreadable report also counts as 0.
        if (std::fscanf(in, "%llu", &peak) != 1) peak = 0;
        std::fclose(in);
    }
    return static_cast<double>(peak) / kMiB;
}

}  // namespace

int Child(int argc, wchar_t** argv) {
    std::wstring mode = argv[1];
    UniqueModule library(LoadLibraryW(argv[2]));
    if (!library) return 3;
    CreateArea(library.get());
    // Any other mode, or an argument count other than 5, falls through to the idle report, which
    // takes its path from argv[3].
    if (mode == L"child-encrypt" && argc == 5) {
        std::wstring failure = Call(ENTRY(library.get(), Brimlok_EncFile), argv[3]);
        ReportPeak(argv[4]);
        return failure.empty() ? 0 : 1;
    }
    ReportPeak(argv[3]);
    return 0;
}

void WorkingSets(HMODULE library, const std::wstring& self, const std::wstring& dll, const std::wstring& work,
                 int rounds, Table& table) {
    std::wstring report = work + L"\\peak.txt";
    auto decrypt = ENTRY(library, Brimlok_DecFile);
    Samples idle;
    for (int round = 0; round < rounds; ++round) idle.Add(ChildPeakMiB(self, L"child-idle \"" + dll + L"\"", report));
    for (auto [name, size] : {std::pair{"peak working set, encrypt 1 MiB", 1 * kMiB},
                              std::pair{"peak working set, encrypt 64 MiB", 64 * kMiB},
                              std::pair{"peak working set, encrypt 1 GiB", 1024 * kMiB}}) {
        std::wstring file = work + L"\\working-set.bin";
        WritePattern(file, size);
        Samples peak;
        for (int round = 0; round < rounds; ++round) {
            peak.Add(ChildPeakMiB(self, L"child-encrypt \"" + dll + L"\" \"" + file + L"\"", report));
            // Decrypting in the parent restores the plain file, so every round encrypts the same
            // input.
            CallOrFail(decrypt, file);
        }
        DeleteFileW(file.c_str());
        // Under Wine a process that only loads the library and opens the area already
        // peaks near 18 MiB; what encrypting adds on top is what must stay flat.
        table.Add(
            {name, peak, "same process, area only", idle, "MiB", "< 1 MiB added", peak.Max() - idle.Median() < 1});
    }
}

}  // namespace bench
