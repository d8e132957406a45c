// Measures the reference Brimlok.dll and the console of a release against peers
// measured in the same run, interleaved round by round, and prints one table.
// Started by bench/run under Wine.
//   brimlok-bench run <release folder> <bare-dialog.exe> <release zip> <work folder> [part] [--quick]
//   brimlok-bench child-encrypt <Brimlok.dll> <file> <report>   (one encryption, reports its peak working set)
//   brimlok-bench child-idle <Brimlok.dll> <report>             (the same process, creating the area only)
#include "ProgressiveFlusher.h"
#include "Samples.h"
#include "Table.h"
#include "common/ProcAddress.h"
#include "common/UniqueHandle.h"
#include "library/Brimlok.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
// Between two measured runs: the previous run's write-back and freed blocks settle.
constexpr DWORD kPauseMs = 150;

struct Rounds {
    int throughput = 15;
    int memory = 3;
    int start = 90;
    int checker = 5;
};

double Seconds() {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// One timed run after a pause.
double Timed(const std::function<void()>& run) {
    Sleep(kPauseMs);
    double start = Seconds();
    run();
    return Seconds() - start;
}

template <class Function>
Function Entry(HMODULE library, const char* name) {
    FARPROC found = GetProcAddress(library, name);
    if (found == nullptr) {
        std::fprintf(stderr, "missing %s\n", name);
        ExitProcess(3);
    }
    return AsFunction<Function>(found);
}
#define ENTRY(library, function) Entry<decltype(&function)>(library, #function)

std::wstring Call(decltype(&Brimlok_EncFile) function, const std::wstring& path) {
    std::array<wchar_t, brimlok::kErrorTextCapacity> text{};
    function(path.c_str(), text.data(), brimlok::kErrorTextCapacity);
    return text.data();
}

void CallOrFail(decltype(&Brimlok_EncFile) function, const std::wstring& path) {
    std::wstring failure = Call(function, path);
    if (failure.empty()) return;
    std::fwprintf(stderr, L"%ls\n", failure.c_str());
    ExitProcess(5);
}

void WritePattern(const std::wstring& path, std::uint64_t size) {
    UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    std::vector<std::uint8_t> block(kMiB);
    std::uint32_t state = 12345;
    for (std::uint64_t written = 0; written < size; written += block.size()) {
        for (std::uint8_t& byte : block) byte = static_cast<std::uint8_t>(state = state * 1664525u + 1013904223u);
        DWORD count = static_cast<DWORD>(std::min<std::uint64_t>(block.size(), size - written)), done = 0;
        WriteFile(file.get(), block.data(), count, &done, nullptr);
    }
    FlushFileBuffers(file.get());
}

void Flush(const std::wstring& path) {
    UniqueKernelHandle written(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    FlushFileBuffers(written.get());
}

void ReportPeak(const wchar_t* report) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    if (FILE* out = _wfopen(report, L"w")) {
        std::fprintf(out, "%llu\n", static_cast<unsigned long long>(counters.PeakWorkingSetSize));
        std::fclose(out);
    }
}

int Child(int argc, wchar_t** argv) {
    std::wstring mode = argv[1];
    UniqueModule library(LoadLibraryW(argv[2]));
    if (!library) return 3;
    std::array<wchar_t, brimlok::kErrorTextCapacity> text{};
    ENTRY(library.get(), Brimlok_CreateSafeBox)(text.data(), brimlok::kErrorTextCapacity);
    if (mode == L"child-encrypt" && argc == 5) {
        std::wstring failure = Call(ENTRY(library.get(), Brimlok_EncFile), argv[3]);
        ReportPeak(argv[4]);
        return failure.empty() ? 0 : 1;
    }
    ReportPeak(argv[3]);
    return 0;
}

UniqueKernelHandle Start(const std::wstring& commandLine, const wchar_t* folder = nullptr) {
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

double ChildPeakMiB(const std::wstring& self, const std::wstring& arguments, const std::wstring& report) {
    DeleteFileW(report.c_str());
    UniqueKernelHandle child = Start(L"\"" + self + L"\" " + arguments + L" \"" + report + L"\"");
    WaitForSingleObject(child.get(), INFINITE);
    unsigned long long peak = 0;
    if (FILE* in = _wfopen(report.c_str(), L"r")) {
        if (std::fscanf(in, "%llu", &peak) != 1) peak = 0;
        std::fclose(in);
    }
    return static_cast<double>(peak) / kMiB;
}

// Writes to a handle: the floor's sink, as the library's file is its own.
class HandleSink final : public reflib::ByteSink {
public:
    explicit HandleSink(HANDLE file) : m_file(file) {}
    void Write(std::span<const std::uint8_t> data) override {
        DWORD written = 0;
        WriteFile(m_file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    }

private:
    HANDLE m_file;
};

// The least an in-place rewrite that survives a crash can cost, done the library's
// way without the cipher: the bytes in 256 KiB blocks to a temporary file beside the
// original, flushed progressively as the library does, flushed, moved over it.
// Without the move, what is left when the original's blocks need not be released;
// the rewrite then stays beside the original, under the name returned.
std::wstring DurableRewrite(const std::wstring& path, bool replace = true) {
    std::wstring temp = path + L".rewrite";
    {
        UniqueKernelHandle in(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        UniqueKernelHandle out(CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        HandleSink sink(out.get());
        reflib::ProgressiveFlusher flusher(sink, out.get());
        std::vector<std::uint8_t> chunk(256 * 1024);
        DWORD got = 0;
        while (ReadFile(in.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) && got != 0)
            flusher.Write(std::span<const std::uint8_t>(chunk.data(), got));
        flusher.Finish();
        FlushFileBuffers(out.get());
    }
    if (replace) MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return temp;
}

void Throughput(HMODULE library, const std::wstring& work, int rounds, Table& table) {
    constexpr std::uint64_t kSize = 256 * kMiB;
    std::wstring source = work + L"\\throughput.bin", fresh = work + L"\\copy-new.bin",
                 existing = work + L"\\copy-existing.bin";
    WritePattern(source, kSize);
    WritePattern(existing, kSize);
    auto encrypt = ENTRY(library, Brimlok_EncFile);
    auto decrypt = ENTRY(library, Brimlok_DecFile);
    Samples copy, flushedCopy, replacingCopy, floor, floorToNew, encrypted, decrypted;
    // The same order in every round: each peer meets the same state of the machine.
    for (int round = 0; round < rounds; ++round) {
        copy.Add(Timed([&] { CopyFileW(source.c_str(), fresh.c_str(), FALSE); }));
        DeleteFileW(fresh.c_str());
        flushedCopy.Add(Timed([&] {
            CopyFileW(source.c_str(), fresh.c_str(), FALSE);
            Flush(fresh);
        }));
        DeleteFileW(fresh.c_str());
        // Over a file of the same size: the old blocks are released, as an in-place rewrite releases the original's.
        replacingCopy.Add(Timed([&] {
            CopyFileW(source.c_str(), existing.c_str(), FALSE);
            Flush(existing);
        }));
        floor.Add(Timed([&] { DurableRewrite(source); }));
        std::wstring leftBeside;
        floorToNew.Add(Timed([&] { leftBeside = DurableRewrite(source, false); }));
        DeleteFileW(leftBeside.c_str());
        encrypted.Add(Timed([&] { CallOrFail(encrypt, source); }));
        decrypted.Add(Timed([&] { CallOrFail(decrypt, source); }));
    }
    DeleteFileW(source.c_str());
    DeleteFileW(existing.c_str());
    double mib = static_cast<double>(kSize) / kMiB;
    Samples copyRate = copy.Reciprocal(mib), flushedRate = flushedCopy.Reciprocal(mib),
            replacingRate = replacingCopy.Reciprocal(mib), floorRate = floor.Reciprocal(mib),
            floorToNewRate = floorToNew.Reciprocal(mib);
    for (auto [name, times] : {std::pair{"encrypt 256 MiB", &encrypted}, std::pair{"decrypt 256 MiB", &decrypted}}) {
        Samples rate = times->Reciprocal(mib);
        double median = rate.Median();
        table.Add({name, rate, "CopyFileW over an existing 256 MiB file + FlushFileBuffers", replacingRate, "MiB/s",
                   ">= 1.10x", median / replacingRate.Median() >= 1.1});
        table.Add({name, rate, "CopyFileW + FlushFileBuffers (new file)", flushedRate, "MiB/s", ">= 0.85x",
                   median / flushedRate.Median() >= 0.85});
        table.Add({std::string(name) + " (context)", rate, "rewrite in place, progressive flush, no cipher", floorRate,
                   "MiB/s", "-", true});
        table.Add({std::string(name) + " (context)", rate, "CopyFileW (page cache, not durable)", copyRate, "MiB/s",
                   "-", true});
    }
    // What releasing the original's blocks costs an in-place rewrite: the same rewrite left beside it.
    table.Add({"no-cipher rewrite in place (context)", floorRate, "the same rewrite to a new file, nothing replaced",
               floorToNewRate, "MiB/s", "-", true});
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
            CallOrFail(decrypt, file);
        }
        DeleteFileW(file.c_str());
        // Under Wine a process that only loads the library and opens the area already
        // peaks near 18 MiB; what encrypting adds on top is what must stay flat.
        table.Add(
            {name, peak, "same process, area only", idle, "MiB", "< 1 MiB added", peak.Max() - idle.Median() < 1});
    }
}

std::vector<HWND> WindowsOf(DWORD processId) {
    struct Search {
        DWORD processId;
        std::vector<HWND> found;
    } search{processId, {}};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* state = reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == state->processId && IsWindowVisible(window)) state->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring ItemText(HWND window, int id) {
    std::array<wchar_t, 512> text{};
    GetDlgItemTextW(window, id, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// The console's start-up outcome is shown: its status line reads a start-up
// success, or a message box of its process (the junction failure under Wine) is up.
bool OutcomeShown(DWORD processId) {
    for (HWND window : WindowsOf(processId)) {
        // The console's status line has id -1; a message box's text has the 16-bit id 0xFFFF.
        std::wstring status = ItemText(window, -1);
        if (status.empty()) status = ItemText(window, 0xFFFF);
        bool console = GetDlgItem(window, 1000) != nullptr;
        if (console && (status == L"创建加密区成功" || status == L"加密区链接成功")) return true;
        if (!console && !status.empty()) return true;
    }
    return false;
}

bool BareShown(DWORD processId) {
    for (HWND window : WindowsOf(processId))
        if (GetDlgItem(window, IDOK) != nullptr) return true;
    return false;
}

void CloseAll(HANDLE process, DWORD processId) {
    double deadline = Seconds() + 10;
    while (WaitForSingleObject(process, 20) == WAIT_TIMEOUT && Seconds() < deadline)
        for (HWND window : WindowsOf(processId))
            PostMessageW(window, WM_COMMAND, GetDlgItem(window, 1000) ? IDCANCEL : IDOK, 0);
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

// Milliseconds from the start of the process until it shows what is awaited.
double StartMs(const std::wstring& exe, bool (*shown)(DWORD), const std::wstring& arguments = {}) {
    std::wstring folder = FolderOf(exe);
    Sleep(kPauseMs);
    double start = Seconds();
    UniqueKernelHandle process = Start(L"\"" + exe + L"\"" + arguments, folder.c_str());
    DWORD processId = GetProcessId(process.get());
    double deadline = start + 30, end = 0;
    while ((end = Seconds()) < deadline && !shown(processId)) Sleep(1);
    CloseAll(process.get(), processId);
    return (end - start) * 1000;
}

// The console beside a library that does nothing, in a folder of the work folder.
std::wstring NullConsole(const std::wstring& console, const std::wstring& self, const std::wstring& work) {
    std::wstring folder = work + L"\\null-console";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring exe = folder + L"\\TessavoMFCDemo.exe";
    if (!CopyFileW(console.c_str(), exe.c_str(), FALSE) ||
        !CopyFileW((FolderOf(self) + L"\\NullBrimlok.dll").c_str(), (folder + L"\\Brimlok.dll").c_str(), FALSE)) {
        std::fwprintf(stderr, L"cannot make %ls\n", folder.c_str());
        ExitProcess(4);
    }
    return exe;
}

void StartTimes(const std::wstring& console, const std::wstring& nullConsole, const std::wstring& bare, int rounds,
                Table& table) {
    Samples consoleTimes, nullConsoleTimes, bareTimes, boxTimes, cryptoBoxTimes;
    struct Start {
        const std::wstring& exe;
        bool (*shown)(DWORD);
        const wchar_t* arguments;
        Samples& times;
    };
    const std::array<Start, 5> starts{{{console, OutcomeShown, L"", consoleTimes},
                                       {nullConsole, OutcomeShown, L"", nullConsoleTimes},
                                       {bare, BareShown, L"", bareTimes},
                                       {bare, OutcomeShown, L" /box", boxTimes},
                                       {bare, OutcomeShown, L" /box /crypto", cryptoBoxTimes}}};
    // One round first, not counted: the first starts of a new prefix pay for its caches.
    for (const Start& start : starts) StartMs(start.exe, start.shown, start.arguments);
    for (int round = 0; round < rounds; ++round)
        for (const Start& start : starts) start.times.Add(StartMs(start.exe, start.shown, start.arguments));
    // Under Wine the console's start-up always ends in a box (the junction is refused).
    table.Add({"console start to start-up outcome", consoleTimes, "bare dialog showing one box at start", boxTimes,
               "ms", "<= 1.15x", consoleTimes.Median() / boxTimes.Median() <= 1.15});
    table.Add({"console start to start-up outcome (context)", consoleTimes, "bare dialog start to shown", bareTimes,
               "ms", "-", true});
    // The split of the console's figure: its own share, and what Wine's crypto libraries cost any program.
    table.Add({"console start, library that does nothing (context)", nullConsoleTimes,
               "bare dialog showing one box at start", boxTimes, "ms", "-", true});
    table.Add({"bare dialog loading crypt32 and bcrypt, then one box (context)", cryptoBoxTimes,
               "bare dialog showing one box at start", boxTimes, "ms", "-", true});
}

// Seconds one run of a program takes to its end, its output thrown away.
double RunSeconds(const std::wstring& commandLine) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    UniqueKernelHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inheritable, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.get();
    std::wstring line = commandLine;
    PROCESS_INFORMATION process{};
    Sleep(kPauseMs);
    double start = Seconds();
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process)) {
        std::fwprintf(stderr, L"cannot start %ls\n", commandLine.c_str());
        ExitProcess(4);
    }
    CloseHandle(process.hThread);
    UniqueKernelHandle owned(process.hProcess);
    WaitForSingleObject(owned.get(), INFINITE);
    return Seconds() - start;
}

// A default run of the checker against the release's library, as a library's CI job makes it.
void CheckerRuns(const std::wstring& release, int rounds, Table& table) {
    std::wstring checker = L"\"" + release + L"\\brimlok-check.exe\"";
    Samples runs, help;
    for (int round = 0; round < rounds; ++round) {
        runs.Add(RunSeconds(checker + L" \"" + release + L"\\Brimlok.dll\""));
        help.Add(RunSeconds(checker + L" --help"));
    }
    table.Add({"brimlok-check default run, reference library", runs, "brimlok-check --help", help, "s", "<= 10 s",
               runs.Median() <= 10});
}

double FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return static_cast<double>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
}

Samples One(double value) {
    Samples samples;
    samples.Add(value);
    return samples;
}

void Sizes(const std::wstring& release, const std::wstring& bare, const std::wstring& zip, Table& table) {
    // Every file as it is shipped: stripped, and the bare dialog built and stripped the same way.
    Samples bareKiB = One(FileSize(bare) / 1024);
    double console = FileSize(release + L"\\TessavoMFCDemo.exe") / 1024;
    table.Add({"TessavoMFCDemo.exe size (release)", One(console), "bare dialog exe", bareKiB, "KiB", "<= 220 KiB",
               console <= 220});
    table.Add({"Brimlok.dll size (release)", One(FileSize(release + L"\\Brimlok.dll") / 1024), "bare dialog exe",
               bareKiB, "KiB", "-", true});
    table.Add({"brimlok-check.exe size (release)", One(FileSize(release + L"\\brimlok-check.exe") / 1024),
               "bare dialog exe", bareKiB, "KiB", "-", true});
    double zipKB = FileSize(zip) / 1000;
    table.Add({"64-bit release ZIP size", One(zipKB), "bare dialog exe", One(FileSize(bare) / 1000), "KB", "<= 800 KB",
               zipKB <= 800});
}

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
    SetEnvironmentVariableW(L"BRIMLOK_AREA_DIR", (work + L"\\area").c_str());
    SetEnvironmentVariableW(L"BRIMLOK_JUNCTION_PATH", (work + L"\\link").c_str());
    std::array<wchar_t, MAX_PATH> self{};
    GetModuleFileNameW(nullptr, self.data(), MAX_PATH);
    UniqueModule library(LoadLibraryW(dll.c_str()));
    if (!library) return 3;
    std::array<wchar_t, brimlok::kErrorTextCapacity> text{};
    ENTRY(library.get(), Brimlok_CreateSafeBox)(text.data(), brimlok::kErrorTextCapacity);

    // An optional argument runs one part only: throughput, memory, start, checker or size. Start
    // goes first, before the large files' write-back and freed blocks keep the disk busy;
    // the table keeps its order.
    Table throughput, memory, start, checker, size;
    if (only.empty() || only == L"start")
        StartTimes(console, NullConsole(console, self.data(), work), bare, rounds.start, start);
    if (only.empty() || only == L"throughput") Throughput(library.get(), work, rounds.throughput, throughput);
    if (only.empty() || only == L"memory") WorkingSets(library.get(), self.data(), dll, work, rounds.memory, memory);
    if (only.empty() || only == L"checker") CheckerRuns(release, rounds.checker, checker);
    if (only.empty() || only == L"size") Sizes(release, bare, zip, size);
    Table::PrintAll({&throughput, &memory, &start, &checker, &size});
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 6 && std::wstring(argv[1]) == L"run") return Run(argc, argv);
    if (argc >= 4 && std::wstring(argv[1]).rfind(L"child-", 0) == 0) return Child(argc, argv);
    std::fprintf(stderr,
                 "usage: brimlok-bench run <release folder> <bare-dialog.exe> <release zip> <work folder> [part] "
                 "[--quick]\n");
    return 2;
}
