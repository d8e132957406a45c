// Measures the reference Brimlok.dll and the console of a release against peers
// measured in the same run, interleaved round by round, and prints one table.
// Started by bench/run under Wine.
//   brimlok-bench run <release folder> <bare-dialog.exe> <release zip> <work folder> [part] [--quick]
//   brimlok-bench child-encrypt <Brimlok.dll> <file> <report>   (one encryption, reports its peak working set)
//   brimlok-bench child-idle <Brimlok.dll> <report>             (the same process, creating the area only)
#include "AreaSettings.h"
#include "BenchCommon.h"
#include "CheckerRuns.h"
#include "Memory.h"
#include "Sizes.h"
#include "StartTimes.h"
#include "Table.h"
#include "Throughput.h"
#include "common/ModulePath.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Rounds {
    int throughput = 15;
    int memory = 3;
    int start = 90;
    int checker = 5;
};

int Run(int argc, wchar_t** argv) {
    std::wstring release = argv[2], bare = argv[3], zip = argv[4], work = argv[5];
    std::wstring dll = release + L"\\Brimlok.dll", console = release + L"\\TessavoMFCDemo.exe";
    std::wstring only;
    Rounds rounds;
    for (int i = 6; i < argc; ++i) {
        // A few rounds only: checks that the benchmark runs, decides nothing.
        if (std::wstring(argv[i]) == L"--quick")
            rounds = Rounds{3, 1, 3, 1};
        else
            only = argv[i];
    }
    CreateDirectoryW(work.c_str(), nullptr);
    // A private area: the benchmark never touches the user's own.
    SetEnvironmentVariableW(reflib::AreaSettings::kFolderVariable, (work + L"\\area").c_str());
    SetEnvironmentVariableW(reflib::AreaSettings::kLinkVariable, (work + L"\\link").c_str());
    const std::wstring self = ModulePath(nullptr);
    UniqueModule library(LoadLibraryW(dll.c_str()));
    if (!library) return 3;
    bench::CreateArea(library.get());

    // An optional argument runs one part only: throughput, memory, start, checker or size. Start
    // goes first, before the large files' write-back and freed blocks keep the disk busy;
    // the table keeps its order.
    Table throughput, memory, start, checker, size;
    if (only.empty() || only == L"start")
        bench::StartTimes(console, bench::NullConsole(console, self, work), bare, rounds.start, start);
    if (only.empty() || only == L"throughput") bench::Throughput(library.get(), work, rounds.throughput, throughput);
    if (only.empty() || only == L"memory") bench::WorkingSets(library.get(), self, dll, work, rounds.memory, memory);
    if (only.empty() || only == L"checker") bench::CheckerRuns(release, rounds.checker, checker);
    if (only.empty() || only == L"size") bench::Sizes(release, bare, zip, size);
    Table::PrintAll({&throughput, &memory, &start, &checker, &size});
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 6 && std::wstring(argv[1]) == L"run") return Run(argc, argv);
    if (argc >= 4 && std::wstring(argv[1]).rfind(L"child-", 0) == 0) return bench::Child(argc, argv);
    std::fprintf(stderr,
                 "usage: brimlok-bench run <release folder> <bare-dialog.exe> <release zip> <work folder> [part] "
                 "[--quick]\n");
    return 2;
}
