/*
 * Streams blocks from a source through a transform to a sink, with at most kSlots blocks in flight
 * in a ring of slots. The caller's thread reads, writes and transforms. Once more than
 * inlineBlocks blocks have been read and the end is not yet seen, one helper thread is tried, and
 * it takes over transforming. The counters m_read, m_transformed and m_written only grow, keeping
 * written ≤ transformed ≤ read under one SRW lock, and each change wakes the condition variable. A
 * failure in the helper is stored; Run rethrows it after writing the blocks already transformed.
 */
#include "BlockPipeline.h"

namespace reflib {

namespace {

// The helper seals or opens with CNG and throws the library's errors: a small stack does.
constexpr SIZE_T kHelperStack = 256 * 1024;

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

BlockPipeline::BlockPipeline(std::size_t inputSize, std::size_t outputSize, std::uint64_t inlineBlocks)
    : m_inputSize(inputSize), m_outputSize(outputSize), m_inlineBlocks(inlineBlocks) {}

BlockPipeline::~BlockPipeline() { StopHelper(); }

bool BlockPipeline::CanTransform() const {
    // A block is transformed once the next is read, or the end is seen: only then is it known to be the last.
    return !m_failure && m_transformed < m_read && (m_transformed + 1 < m_read || m_endSeen);
}

// Reading stops while kSlots blocks are read but not yet written, so a slot is reused only after
// its block has been written.
bool BlockPipeline::CanRead() const { return !m_endSeen && m_read - m_written < kSlots; }

bool BlockPipeline::Finished() const { return m_endSeen && m_written == m_read; }

void BlockPipeline::Run(ByteSource& source, ByteSink& sink, const Transform& transform) {
    m_transform = &transform;
    enum class Step { Write, Convert, Read, Fail, Done };
    try {
        for (;;) {
            Step step = Step::Done;
            {
                ExclusiveLock lock(m_lock);
                for (;;) {
                    // Writing is checked first, so blocks transformed before a failure still reach
                    // the sink before the failure is rethrown.
                    if (m_written < m_transformed) {
                        step = Step::Write;
                    } else if (m_failure) {
                        step = Step::Fail;
                    } else if (Finished()) {
                        step = Step::Done;
                    } else if (!m_helper && CanTransform()) {
                        step = Step::Convert;
                    } else if (CanRead()) {
                        step = Step::Read;
                    } else {
                        // With nothing to do, the caller waits for another step to signal a
                        // change.
                        SleepConditionVariableSRW(&m_changed, &m_lock, INFINITE, 0);
                        continue;
                    }
                    break;
                }
            }
            if (step == Step::Done) break;
            if (step == Step::Fail) std::rethrow_exception(m_failure);
            if (step == Step::Write) WriteBlock(sink);
            if (step == Step::Convert) TransformBlock();
            if (step == Step::Read) ReadBlock(source);
        }
    } catch (...) {
        // The helper is stopped before the exception leaves, so it stops using m_transform, which
        // points at the caller's argument.
        StopHelper();
        throw;
    }
    StopHelper();
}

// Buffers are made when first used: a file of one block touches two inputs and one output.
void BlockPipeline::ReadBlock(ByteSource& source) {
    Slot& slot = m_slots[m_read % kSlots];
    if (slot.input.size() != m_inputSize) slot.input.resize(m_inputSize);
    std::size_t count = source.Read(slot.input);
    {
        ExclusiveLock lock(m_lock);
        // Nothing more after a block: that block was the last. An empty source is one empty block.
        if (count == 0 && m_read > 0) {
            m_endSeen = true;
        } else {
            slot.inputCount = count;
            ++m_read;
            if (count < m_inputSize) m_endSeen = true;
        }
    }
    WakeConditionVariable(&m_changed);
    // m_helperTried ensures a helper is tried only once.
    if (!m_helperTried && m_read > m_inlineBlocks && !m_endSeen) StartHelper();
}

void BlockPipeline::TransformBlock() {
    std::uint64_t index = 0;
    bool last = false;
    {
        ExclusiveLock lock(m_lock);
        index = m_transformed;
        last = m_endSeen && index + 1 == m_read;
    }
    Slot& slot = m_slots[index % kSlots];
    if (slot.output.size() != m_outputSize) slot.output.resize(m_outputSize);
    // The transform runs outside the lock, so reading and writing go on meanwhile; CanRead keeps
    // this slot from being refilled until it has been written.
    slot.outputCount =
        (*m_transform)(index, std::span<const std::uint8_t>(slot.input.data(), slot.inputCount), last, slot.output);
    {
        ExclusiveLock lock(m_lock);
        ++m_transformed;
    }
    WakeConditionVariable(&m_changed);
}

void BlockPipeline::WriteBlock(ByteSink& sink) {
    const Slot& slot = m_slots[m_written % kSlots];
    sink.Write(std::span<const std::uint8_t>(slot.output.data(), slot.outputCount));
    {
        ExclusiveLock lock(m_lock);
        ++m_written;
    }
    WakeConditionVariable(&m_changed);
}

void BlockPipeline::StartHelper() {
    m_helperTried = true;
    // Without a helper the caller goes on transforming: slower, the same result.
    HANDLE helper = CreateThread(nullptr, kHelperStack, HelperMain, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ExclusiveLock lock(m_lock);
    // Set under the lock because Run reads m_helper under the lock to decide whether to transform.
    m_helper.reset(helper);
}

DWORD WINAPI BlockPipeline::HelperMain(LPVOID self) {
    static_cast<BlockPipeline*>(self)->TransformWhileThereAreBlocks();
    return 0;
}

void BlockPipeline::TransformWhileThereAreBlocks() {
    for (;;) {
        {
            ExclusiveLock lock(m_lock);
            while (!m_abandoned && !m_failure && !CanTransform() && !(m_endSeen && m_transformed == m_read))
                SleepConditionVariableSRW(&m_changed, &m_lock, INFINITE, 0);
            // Returns when abandoned, after a failure, or once every block up to the end has been
            // transformed.
            if (m_abandoned || !CanTransform()) return;
        }
        try {
            TransformBlock();
        } catch (...) {
            {
                ExclusiveLock lock(m_lock);
                // Stored for Run, which rethrows it on its next pass.
                m_failure = std::current_exception();
            }
            WakeConditionVariable(&m_changed);
            return;
        }
    }
}

void BlockPipeline::StopHelper() {
    if (!m_helper) return;
    {
        ExclusiveLock lock(m_lock);
        // A transform under way finishes before the thread sees the flag; the wait then lasts
        // until the thread has exited.
        m_abandoned = true;
    }
    WakeAllConditionVariable(&m_changed);
    WaitForSingleObject(m_helper.get(), INFINITE);
    m_helper.reset();
}

}  // namespace reflib
