// The flusher passes every byte on, flushes only from the first step on, and a
// flush that fails on its helper thread is reported when the writer finishes.
#include "MemoryStreams.h"
#include "ProgressiveFlusher.h"
#include "TestFiles.h"
#include "common/TempFolder.h"
#include "common/UniqueHandle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::uint64_t kStep = 64 * 1024;

// A handle that FlushFileBuffers refuses: read access only.
UniqueKernelHandle ReadOnlyHandle(const std::wstring& path) {
    WriteFileData(path, {1, 2, 3});
    return UniqueKernelHandle(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Written in pieces that do not line up with the step.
DWORD WriteThrough(reflib::ByteSink& sink, HANDLE file, const std::vector<std::uint8_t>& bytes) {
    reflib::ProgressiveFlusher flusher(sink, file, kStep);
    for (std::size_t at = 0; at < bytes.size(); at += 5000)
        flusher.Write(std::span<const std::uint8_t>(bytes).subspan(at, std::min<std::size_t>(5000, bytes.size() - at)));
    return flusher.Finish();
}

}  // namespace

TEST(ProgressiveFlusher, PassesEveryByteOnAndFlushesAWritableFile) {
    TempFolder folder;
    std::wstring path = folder.File(L"written.bin");
    UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    reftest::MemorySink sink;
    std::vector<std::uint8_t> bytes = Pattern(5 * kStep + 123);
    EXPECT_EQ(WriteThrough(sink, file.get(), bytes), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(sink.bytes, bytes);
}

TEST(ProgressiveFlusher, AFailedFlushOnTheHelperIsReportedAtTheEnd) {
    TempFolder folder;
    UniqueKernelHandle file = ReadOnlyHandle(folder.File(L"read-only.bin"));
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    ASSERT_FALSE(FlushFileBuffers(file.get()));
    DWORD refused = GetLastError();
    reftest::MemorySink sink;
    std::vector<std::uint8_t> bytes = Pattern(3 * kStep);
    EXPECT_EQ(WriteThrough(sink, file.get(), bytes), refused);
    EXPECT_EQ(sink.bytes, bytes);
}

TEST(ProgressiveFlusher, LessThanAStepIsNeverFlushedByTheHelper) {
    // The caller's own last flush is the only one: the refusing handle is never tried.
    TempFolder folder;
    UniqueKernelHandle file = ReadOnlyHandle(folder.File(L"small.bin"));
    reftest::MemorySink sink;
    EXPECT_EQ(WriteThrough(sink, file.get(), Pattern(kStep - 1)), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(sink.bytes.size(), kStep - 1);
}
