/*
 * The writer counts bytes, and once a step's worth has passed since its last request it records
 * the count in m_requested under the SRW lock. It then wakes the helper, or starts it on the first
 * request. The helper flushes while m_requested is ahead of m_flushed, releasing the lock during
 * FlushFileBuffers, and keeps the first error. Finish sets m_stopping so pending requests are
 * still flushed; the destructor sets m_abandoned so the helper ends at once.
 */
#include "ProgressiveFlusher.h"

namespace reflib {

namespace {

// The helper only calls FlushFileBuffers.
constexpr SIZE_T kHelperStack = 64 * 1024;

// Holds an exclusive lock for a scope.
class ExclusiveLock {
public:
    explicit ExclusiveLock(SRWLOCK& lock) : m_lock(lock) { AcquireSRWLockExclusive(&m_lock); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&m_lock); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    SRWLOCK& m_lock;
};

}  // namespace

ProgressiveFlusher::ProgressiveFlusher(ByteSink& sink, HANDLE file, std::uint64_t step)
    : m_sink(sink), m_file(file), m_step(step) {}

ProgressiveFlusher::~ProgressiveFlusher() { Stop(false); }

void ProgressiveFlusher::Write(std::span<const std::uint8_t> data) {
    m_sink.Write(data);
    m_written += data.size();
    if (m_written - m_lastRequest >= m_step) RequestFlush();
}

void ProgressiveFlusher::RequestFlush() {
    // m_written and m_lastRequest belong to the writer alone, so only m_requested needs the lock.
    m_lastRequest = m_written;
    {
        ExclusiveLock lock(m_lock);
        m_requested = m_written;
    }
    if (m_helper) {
        WakeConditionVariable(&m_changed);
        return;
    }
    // Without a helper the caller's final flush does all the work: slower, as safe.
    m_helper.reset(CreateThread(nullptr, kHelperStack, HelperMain, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
}

DWORD WINAPI ProgressiveFlusher::HelperMain(LPVOID self) {
    static_cast<ProgressiveFlusher*>(self)->FlushWhileRequested();
    return 0;
}

void ProgressiveFlusher::FlushWhileRequested() {
    AcquireSRWLockExclusive(&m_lock);
    for (;;) {
        while (!m_abandoned && !m_stopping && m_requested == m_flushed)
            SleepConditionVariableSRW(&m_changed, &m_lock, INFINITE, 0);
        // Stopping still serves a pending request before leaving; abandoning leaves at once.
        if (m_abandoned || m_requested == m_flushed) break;
        std::uint64_t target = m_requested;
        ReleaseSRWLockExclusive(&m_lock);
        // Writes go on meanwhile; a failure is kept, since a later flush may not report it again.
        bool flushed = FlushFileBuffers(m_file) != FALSE;
        DWORD error = flushed ? ERROR_SUCCESS : GetLastError();
        AcquireSRWLockExclusive(&m_lock);
        // A request raised during the flush is above target, so the next pass flushes again.
        m_flushed = target;
        if (!flushed && m_error == ERROR_SUCCESS) m_error = error;
    }
    ReleaseSRWLockExclusive(&m_lock);
}

DWORD ProgressiveFlusher::Finish() {
    Stop(true);
    return m_error;
}

void ProgressiveFlusher::Stop(bool drain) {
    // No helper was ever started: nothing to wait for, and m_error is still ERROR_SUCCESS.
    if (!m_helper) return;
    {
        ExclusiveLock lock(m_lock);
        (drain ? m_stopping : m_abandoned) = true;
    }
    WakeConditionVariable(&m_changed);
    // After the helper ends, Finish reads m_error without the lock.
    WaitForSingleObject(m_helper.get(), INFINITE);
    m_helper.reset();
}

}  // namespace reflib
