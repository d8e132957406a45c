/*
 * Reads the size of each shipped file and adds one row per file, each holding a single sample
 * beside the bare dialog's size. Only the console and the ZIP rows have targets.
 */
#include "Sizes.h"

#include "Samples.h"

#include <windows.h>

#include <cstdint>

namespace bench {
namespace {

double FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    // Joins the two 32-bit halves; a failed lookup leaves the zero-filled data, which gives 0.
    return static_cast<double>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
}

Samples One(double value) {
    Samples samples;
    samples.Add(value);
    return samples;
}

}  // namespace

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
    // The ZIP is measured in decimal kilobytes, so the bare dialog peer is divided by 1000 here
    // instead of reusing bareKiB.
    double zipKB = FileSize(zip) / 1000;
    table.Add({"64-bit release ZIP size", One(zipKB), "bare dialog exe", One(FileSize(bare) / 1000), "KB", "<= 800 KB",
               zipKB <= 800});
}

}  // namespace bench
