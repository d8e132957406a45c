#include "Throughput.h"

#include "BenchCommon.h"
#include "HandleSink.h"
#include "ProgressiveFlusher.h"
#include "Samples.h"
#include "common/UniqueHandle.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace bench {
namespace {

void Flush(const std::wstring& path) {
    UniqueKernelHandle written(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    FlushFileBuffers(written.get());
}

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

}  // namespace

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

}  // namespace bench
