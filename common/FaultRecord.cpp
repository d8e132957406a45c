#include "FaultRecord.h"

#include "ReadableMemory.h"

#include <cstdint>

namespace {

struct StackRange {
    std::uintptr_t low;
    std::uintptr_t high;

    // The whole of [at, high) must be readable: every save slot and return
    // address the unwinder reads lies above the frame's base.
    bool HoldsFrameAt(std::uintptr_t at) const noexcept {
        return at >= low && at + sizeof(void*) <= high && IsReadable(reinterpret_cast<const void*>(at), high - at);
    }
};

// The handler runs on the faulting thread's stack: its reservation is the
// stack's whole range, and the committed region around a local of ours ends
// at the stack's base.
StackRange ThisThreadsStack() noexcept {
    volatile char marker = 0;
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(const_cast<char*>(&marker), &region, sizeof region) == 0) return {0, 0};
    return {reinterpret_cast<std::uintptr_t>(region.AllocationBase),
            reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize};
}

void CopyRecord(const EXCEPTION_RECORD& record, FaultRecord& fault) noexcept {
    fault.code = record.ExceptionCode;
    fault.flags = record.ExceptionFlags;
    fault.address = record.ExceptionAddress;
    fault.parameterCount =
        record.NumberParameters < EXCEPTION_MAXIMUM_PARAMETERS ? record.NumberParameters : EXCEPTION_MAXIMUM_PARAMETERS;
    for (DWORD index = 0; index < fault.parameterCount; ++index) {
        fault.parameters[index] = record.ExceptionInformation[index];
    }
}

#if defined(_WIN64)

// A function that sets a frame register is unwound from that register: it
// must point into the stack as well.
bool FrameRegisterInStack(const CONTEXT& context, DWORD64 imageBase, const RUNTIME_FUNCTION& function,
                          const StackRange& stack) noexcept {
    unsigned char header[4] = {};
    if (!ReadChecked(reinterpret_cast<const void*>(imageBase + function.UnwindData), header, sizeof header)) {
        return false;
    }
    unsigned frameRegister = header[3] & 0x0F;
    if (frameRegister == 0) return true;
    // By the register numbers of the unwind data.
    const DWORD64 registers[16] = {context.Rax, context.Rcx, context.Rdx, context.Rbx, context.Rsp, context.Rbp,
                                   context.Rsi, context.Rdi, context.R8,  context.R9,  context.R10, context.R11,
                                   context.R12, context.R13, context.R14, context.R15};
    DWORD64 value = registers[frameRegister];
    std::uintptr_t base = value - 16u * (header[3] >> 4);
    // In the prologue the frame register is not set yet; the unwinder then uses rsp.
    return stack.HoldsFrameAt(base) || context.Rip < imageBase + function.BeginAddress + header[1];
}

// Moves context to the caller's frame; false when the walk must stop.
bool StepToCaller(CONTEXT& context, const StackRange& stack) noexcept {
    const DWORD64 stackPointer = context.Rsp;
    if (!stack.HoldsFrameAt(stackPointer)) return false;
    DWORD64 imageBase = 0;
    PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
    if (function == nullptr) {
        // A leaf function keeps no unwind data: it has not moved rsp.
        context.Rip = *reinterpret_cast<const DWORD64*>(stackPointer);
        context.Rsp += sizeof(DWORD64);
    } else {
        if (!FrameRegisterInStack(context, imageBase, *function, stack)) return false;
        void* handlerData = nullptr;
        DWORD64 establisher = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData, &establisher,
                         nullptr);
    }
    return context.Rip != 0 && context.Rsp > stackPointer && context.Rsp <= stack.high;
}

void WalkFrames(const CONTEXT& faultContext, FaultRecord& fault) noexcept {
    // A copy: the unwinder rewrites it frame by frame, and the caller's must stay as it was.
    CONTEXT context = faultContext;
    const StackRange stack = ThisThreadsStack();
    fault.frames[fault.frameCount++] = reinterpret_cast<const void*>(context.Rip);
    while (fault.frameCount < FaultRecord::kMaxFrames && StepToCaller(context, stack)) {
        fault.frames[fault.frameCount++] = reinterpret_cast<const void*>(context.Rip);
    }
}

#else

// x86 keeps no unwind data: the chain of saved frame pointers, each checked,
// each further up the stack than the last. A function built without a frame
// pointer hides its caller; the chain goes on above it.
void WalkFrames(const CONTEXT& context, FaultRecord& fault) noexcept {
    const StackRange stack = ThisThreadsStack();
    fault.frames[fault.frameCount++] = reinterpret_cast<const void*>(context.Eip);
    std::uintptr_t frame = context.Ebp;
    while (fault.frameCount < FaultRecord::kMaxFrames) {
        std::uintptr_t slots[2] = {};
        if (frame < stack.low || frame + sizeof slots > stack.high ||
            !ReadChecked(reinterpret_cast<const void*>(frame), slots, sizeof slots) || slots[1] == 0) {
            return;
        }
        fault.frames[fault.frameCount++] = reinterpret_cast<const void*>(slots[1]);
        if (slots[0] <= frame) return;
        frame = slots[0];
    }
}

#endif

}  // namespace

void CaptureFault(const EXCEPTION_RECORD& record, const CONTEXT& context, FaultRecord& fault) noexcept {
    fault = FaultRecord{};
    CopyRecord(record, fault);
    WalkFrames(context, fault);
    SnapshotCxxException(record, fault.cxx);
}
