// Measures the reference Brimlok.dll and the console against peers measured in
// the same run, and prints one table. Started by bench/run under Wine.
//   brimlok-bench run <Brimlok.dll> <TessavoMFCDemo.exe> <bare-dialog.exe> <work folder>
//   brimlok-bench child-encrypt <Brimlok.dll> <file> <report>   (one encryption, reports its peak working set)
//   brimlok-bench child-idle <Brimlok.dll> <report>             (the same process, creating the area only)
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

double Seconds() {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class Function>
Function Entry(HMODULE library, const char* name) {
    FARPROC found = GetProcAddress(library, name);
    if (found == nullptr) {
        std::fprintf(stderr, "missing %s\n", name);
        ExitProcess(3);
    }
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}
#define ENTRY(library, function) Entry<decltype(&function)>(library, #function)

std::wstring Call(decltype(&Brimlok_EncFile) function, const std::wstring& path) {
    std::array<wchar_t, brimlok::kErrorTextCapacity> text{};
    function(path.c_str(), text.data(), brimlok::kErrorTextCapacity);
    return text.data();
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

std::uint64_t ChildPeak(const std::wstring& self, const std::wstring& arguments, const std::wstring& report) {
    UniqueKernelHandle child = Start(L"\"" + self + L"\" " + arguments + L" \"" + report + L"\"");
    WaitForSingleObject(child.get(), INFINITE);
    unsigned long long peak = 0;
    if (FILE* in = _wfopen(report.c_str(), L"r")) {
        if (std::fscanf(in, "%llu", &peak) != 1) peak = 0;
        std::fclose(in);
    }
    return peak;
}

struct Row {
    std::string figure;
    double value;
    std::string peerName;
    double peer;
    std::string unit;
    std::string target;
    bool met;
};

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

void CloseAll(HANDLE process, DWORD processId) {
    double deadline = Seconds() + 10;
    while (WaitForSingleObject(process, 20) == WAIT_TIMEOUT && Seconds() < deadline)
        for (HWND window : WindowsOf(processId))
            PostMessageW(window, WM_COMMAND, GetDlgItem(window, 1000) ? IDCANCEL : IDOK, 0);
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
}

double TimeUntil(const std::wstring& exe, const std::function<bool(DWORD)>& shown, const std::wstring& arguments = {}) {
    std::wstring folder = exe.substr(0, exe.find_last_of(L"\\/"));
    double start = Seconds();
    UniqueKernelHandle process = Start(L"\"" + exe + L"\"" + arguments, folder.c_str());
    DWORD processId = GetProcessId(process.get());
    double deadline = start + 30, end = 0;
    while ((end = Seconds()) < deadline && !shown(processId)) Sleep(1);
    CloseAll(process.get(), processId);
    return end - start;
}

std::uint64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// The least an in-place rewrite that survives a crash can cost: the same bytes to a
// temporary file beside the original, flushed, then moved over it, with no cipher.
void DurableRewrite(const std::wstring& path) {
    std::wstring temp = path + L".rewrite";
    {
        UniqueKernelHandle in(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        UniqueKernelHandle out(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        std::vector<std::uint8_t> chunk(64 * 1024);
        DWORD got = 0, written = 0;
        while (ReadFile(in.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) && got != 0)
            WriteFile(out.get(), chunk.data(), got, &written, nullptr);
        FlushFileBuffers(out.get());
    }
    MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

void Throughput(HMODULE library, const std::wstring& work, std::vector<Row>& rows) {
    constexpr std::uint64_t kSize = 256 * kMiB;
    std::wstring source = work + L"\\throughput.bin", copy = work + L"\\throughput-copy.bin";
    WritePattern(source, kSize);
    auto encrypt = ENTRY(library, Brimlok_EncFile);
    auto decrypt = ENTRY(library, Brimlok_DecFile);
    std::vector<double> copyTimes, flushedCopyTimes, rewriteTimes, encryptTimes, decryptTimes;
    for (int round = 0; round < 3; ++round) {
        double start = Seconds();
        CopyFileW(source.c_str(), copy.c_str(), FALSE);
        copyTimes.push_back(Seconds() - start);
        DeleteFileW(copy.c_str());
        // The library flushes its result before the replace; CopyFileW does not.
        start = Seconds();
        CopyFileW(source.c_str(), copy.c_str(), FALSE);
        {
            UniqueKernelHandle written(CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            FlushFileBuffers(written.get());
        }
        flushedCopyTimes.push_back(Seconds() - start);
        DeleteFileW(copy.c_str());
        start = Seconds();
        DurableRewrite(source);
        rewriteTimes.push_back(Seconds() - start);
        start = Seconds();
        std::wstring failed = Call(encrypt, source);
        encryptTimes.push_back(Seconds() - start);
        start = Seconds();
        failed += Call(decrypt, source);
        decryptTimes.push_back(Seconds() - start);
        if (!failed.empty()) std::fwprintf(stderr, L"%ls\n", failed.c_str());
    }
    DeleteFileW(source.c_str());
    double mbs = static_cast<double>(kSize) / kMiB;
    double copyRate = mbs / Median(copyTimes), flushedRate = mbs / Median(flushedCopyTimes),
           rewriteRate = mbs / Median(rewriteTimes);
    for (auto [name, times] :
         {std::pair{"encrypt 256 MiB", &encryptTimes}, std::pair{"decrypt 256 MiB", &decryptTimes}}) {
        double rate = mbs / Median(*times);
        rows.push_back({name, rate, "CopyFileW", copyRate, "MiB/s", ">= 0.80x", rate / copyRate >= 0.8});
        rows.push_back(
            {std::string(name) + " (context)", rate, "CopyFileW + FlushFileBuffers", flushedRate, "MiB/s", "-", true});
        rows.push_back({std::string(name) + " (context)", rate, "flushed rewrite in place, no cipher", rewriteRate,
                        "MiB/s", "-", true});
    }
}

void WorkingSets(const std::wstring& self, const std::wstring& dll, const std::wstring& work, std::vector<Row>& rows) {
    std::wstring report = work + L"\\peak.txt";
    double idle = static_cast<double>(ChildPeak(self, L"child-idle \"" + dll + L"\"", report)) / kMiB;
    for (auto [name, size] : {std::pair{"peak working set, encrypt 1 MiB", 1 * kMiB},
                              std::pair{"peak working set, encrypt 64 MiB", 64 * kMiB},
                              std::pair{"peak working set, encrypt 1 GiB", 1024 * kMiB}}) {
        std::wstring file = work + L"\\working-set.bin";
        WritePattern(file, size);
        double peak =
            static_cast<double>(ChildPeak(self, L"child-encrypt \"" + dll + L"\" \"" + file + L"\"", report)) / kMiB;
        DeleteFileW(file.c_str());
        // Under Wine a process that only loads the library and opens the area already
        // peaks near 18 MiB; what encrypting adds on top is what must stay flat.
        rows.push_back({name, peak, "same process, area only", idle, "MiB", "< 8 MiB added", peak - idle < 8});
    }
}

void StartTimes(const std::wstring& console, const std::wstring& bare, std::vector<Row>& rows) {
    std::vector<double> consoleTimes, bareTimes, boxTimes;
    auto bareShown = [](DWORD processId) {
        for (HWND window : WindowsOf(processId))
            if (GetDlgItem(window, IDOK) != nullptr) return true;
        return false;
    };
    for (int round = 0; round < 5; ++round) {
        consoleTimes.push_back(TimeUntil(console, OutcomeShown) * 1000);
        bareTimes.push_back(TimeUntil(bare, bareShown) * 1000);
        boxTimes.push_back(TimeUntil(bare, OutcomeShown, L" /box") * 1000);
    }
    double consoleMedian = Median(consoleTimes), bareMedian = Median(bareTimes), boxMedian = Median(boxTimes);
    rows.push_back({"console start to start-up outcome", consoleMedian, "bare dialog start to shown", bareMedian, "ms",
                    "<= 1.15x", consoleMedian / bareMedian <= 1.15});
    // Under Wine the console's start-up always ends in a box (the junction is refused).
    rows.push_back({"console start to start-up outcome (context)", consoleMedian,
                    "bare dialog showing one box at start", boxMedian, "ms", "-", true});
    rows.push_back({"TessavoMFCDemo.exe size", static_cast<double>(FileSize(console)) / 1024, "bare dialog exe",
                    static_cast<double>(FileSize(bare)) / 1024, "KiB", "-", true});
}

void PrintTable(const std::vector<Row>& rows) {
    std::printf("| figure | value | peer | peer value | ratio | target | met |\n");
    std::printf("|---|---:|---|---:|---:|---|---|\n");
    for (const Row& row : rows)
        std::printf("| %s | %.1f %s | %s | %.1f %s | %.2fx | %s | %s |\n", row.figure.c_str(), row.value,
                    row.unit.c_str(), row.peerName.c_str(), row.peer, row.unit.c_str(), row.value / row.peer,
                    row.target.c_str(),
                    row.target == "-" ? "-"
                    : row.met         ? "yes"
                                      : "NO");
}

int Run(int argc, wchar_t** argv) {
    std::wstring dll = argv[2], console = argv[3], bare = argv[4], work = argv[5];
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

    // An optional last argument runs one part only: throughput, memory or start.
    std::wstring only = argc > 6 ? argv[6] : L"";
    std::vector<Row> rows;
    if (only.empty() || only == L"throughput") Throughput(library.get(), work, rows);
    if (only.empty() || only == L"memory") WorkingSets(self.data(), dll, work, rows);
    if (only.empty() || only == L"start") StartTimes(console, bare, rows);
    PrintTable(rows);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if ((argc == 6 || argc == 7) && std::wstring(argv[1]) == L"run") return Run(argc, argv);
    if (argc >= 4 && std::wstring(argv[1]).rfind(L"child-", 0) == 0) return Child(argc, argv);
    std::fprintf(stderr,
                 "usage: brimlok-bench run <Brimlok.dll> <TessavoMFCDemo.exe> <bare-dialog.exe> <work folder>\n");
    return 2;
}
