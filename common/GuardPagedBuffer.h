// Memory for one buffer handed to a library: its last byte lies right before
// an inaccessible page, so a write or read past the end faults at its first
// byte instead of damaging what lies behind. Before its start there are
// sentinel bytes, checked afterwards, and then an inaccessible page too.
#pragma once

#include <cstddef>
#include <cstdint>

class GuardPagedBuffer {
public:
    // Throws std::bad_alloc when the system has no memory for it.
    explicit GuardPagedBuffer(std::size_t bytes);
    ~GuardPagedBuffer();
    GuardPagedBuffer(const GuardPagedBuffer&) = delete;
    GuardPagedBuffer& operator=(const GuardPagedBuffer&) = delete;

    template <class Unit>
    Unit* As() const {
        return reinterpret_cast<Unit*>(m_data);
    }
    std::size_t Bytes() const { return m_bytes; }
    void Clear();

    // The address lies in the inaccessible page right after the last byte.
    bool IsPastEnd(const void* address) const;
    // The address lies before the first byte, in the sentinels or the page before them.
    bool IsBeforeStart(const void* address) const;
    // Nothing was written into the sentinel bytes before the start.
    bool SentinelsIntact() const;

private:
    static constexpr std::uint8_t kSentinel = 0xA5;

    std::uint8_t* m_region = nullptr;  // inaccessible page, sentinels, buffer, inaccessible page
    std::uint8_t* m_data = nullptr;
    std::size_t m_bytes = 0;
    std::size_t m_pageSize = 0;
};
