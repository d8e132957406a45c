#include "ProgressiveFlusher.h"

namespace reflib {

ProgressiveFlusher::ProgressiveFlusher(ByteSink& sink, HANDLE file, std::uint64_t step)
    : m_sink(sink), m_file(file), m_step(step) {}

ProgressiveFlusher::~ProgressiveFlusher() { Stop(false); }

void ProgressiveFlusher::Write(std::span<const std::uint8_t> data) {
    m_sink.Write(data);
    m_written += data.size();
    if (m_written - m_lastRequest >= m_step) RequestFlush();
}

void ProgressiveFlusher::RequestFlush() {
    m_lastRequest = m_written;
    {
        std::lock_guard lock(m_mutex);
        m_requested = m_written;
    }
    if (!m_helper.joinable()) {
        m_helper = std::thread([this] { FlushWhileRequested(); });
        return;
    }
    m_changed.notify_one();
}

void ProgressiveFlusher::FlushWhileRequested() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_abandoned || m_stopping || m_requested > m_flushed; });
        if (m_abandoned || m_requested == m_flushed) return;
        std::uint64_t target = m_requested;
        lock.unlock();
        // Writes go on meanwhile; a failure is kept, since a later flush may not report it again.
        bool flushed = FlushFileBuffers(m_file) != FALSE;
        DWORD error = flushed ? ERROR_SUCCESS : GetLastError();
        lock.lock();
        m_flushed = target;
        if (!flushed && m_error == ERROR_SUCCESS) m_error = error;
    }
}

DWORD ProgressiveFlusher::Finish() {
    Stop(true);
    return m_error;
}

void ProgressiveFlusher::Stop(bool drain) {
    if (!m_helper.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        (drain ? m_stopping : m_abandoned) = true;
    }
    m_changed.notify_one();
    m_helper.join();
}

}  // namespace reflib
