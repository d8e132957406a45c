// Passes writes on to a file and flushes it from a helper thread a step behind
// the writer: the device takes the data while reading, sealing and writing go
// on, so the flush that must precede the replace has little left to do.
#pragma once

#include "ByteSink.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <cstdint>
#include <span>

namespace reflib {

class ProgressiveFlusher final : public ByteSink {
public:
    // Measured on 256 MiB rewrites with sealing: any step from 2 to 32 MiB beats a
    // single flush at the end, 4 to 8 MiB best; smaller steps cost more flushes,
    // larger ones leave more for the final flush.
    static constexpr std::uint64_t kDefaultStep = 8 * 1024 * 1024;

    // The sink writes to the file whose handle is given; both outlive the flusher.
    ProgressiveFlusher(ByteSink& sink, HANDLE file, std::uint64_t step = kDefaultStep);
    // A rewrite that failed: the helper stops without a further flush.
    ~ProgressiveFlusher() override;
    ProgressiveFlusher(const ProgressiveFlusher&) = delete;
    ProgressiveFlusher& operator=(const ProgressiveFlusher&) = delete;

    void Write(std::span<const std::uint8_t> data) override;
    // Waits until the helper has made the flushes asked of it and stops it; the
    // error of the first that failed, or ERROR_SUCCESS. The caller's own flush of
    // what came after the last step still has to follow.
    DWORD Finish();

private:
    void Stop(bool drain);
    void RequestFlush();
    static DWORD WINAPI HelperMain(LPVOID self);
    void FlushWhileRequested();

    ByteSink& m_sink;
    HANDLE m_file;
    std::uint64_t m_step;
    std::uint64_t m_written = 0;
    std::uint64_t m_lastRequest = 0;

    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_changed = CONDITION_VARIABLE_INIT;
    std::uint64_t m_requested = 0;
    std::uint64_t m_flushed = 0;
    bool m_stopping = false;
    bool m_abandoned = false;
    DWORD m_error = ERROR_SUCCESS;
    // Started at the first step only: a small file costs no thread. A thread of
    // our own with a small stack: the flusher needs almost none, and under Wine a
    // thread's resident cost grows with its stack reserve.
    UniqueKernelHandle m_helper;
};

}  // namespace reflib
