#include "Mischief.h"

#include "Departure.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// A block of the C runtime's heap, written past its end: the heap's own
// records after it are damaged, as by a library's off-by-n copy.
char* OverrunHeapBlock(std::size_t count) {
    constexpr std::size_t kBlock = 16;
    auto* block = static_cast<char*>(std::malloc(kBlock));
    if (block == nullptr) return nullptr;
    // Through a volatile pointer, so the compiler keeps every byte of the overrun.
    volatile char* target = block;
    for (std::size_t index = 0; index < kBlock + count; ++index) target[index] = static_cast<char>(0xA5);
    return block;
}

struct DepartureName {
    std::wstring_view name;
    Departure departure;
};

constexpr DepartureName kDepartures[] = {
    {L"direction-flag", Departure::DirectionFlag}, {L"mxcsr", Departure::Mxcsr}, {L"x87", Departure::X87ControlWord},
    {L"stack", Departure::StackPointer},           {L"rbx", Departure::Rbx},     {L"unload", Departure::Unload},
};

Departure DepartureOf(std::wstring_view kind) {
    for (const DepartureName& named : kDepartures) {
        if (named.name == kind) return named.departure;
    }
    return Departure::None;
}

}  // namespace

bool IsMischief(Action action) {
    switch (action) {
        case Action::HeapOverrunFreed:
        case Action::HeapOverrunKept:
        case Action::OwnBox:
        case Action::QuitFail:
        case Action::Leave:
            return true;
        default:
            return false;
    }
}

bool IsDepartureKind(std::wstring_view kind) { return DepartureOf(kind) != Departure::None; }

std::wstring CallerStateText() {
    unsigned mxcsr = 0;
    unsigned short x87 = 0;
    std::uintptr_t flags = 0;
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("pushf\n\tpop %0" : "=r"(flags));
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    asm volatile("fnstcw %0" : "=m"(x87));
#endif
    wchar_t text[80];
    // The status flags of MXCSR are anybody's; its control bits are what a caller keeps.
    swprintf(text, 80, L"BrimlokStandIn state: DF=%d MXCSR=0x%04X x87=0x%04X", (flags & 0x400) != 0 ? 1 : 0,
             mxcsr & 0xFFC0u, static_cast<unsigned>(x87));
    return text;
}

void DoMischief(const Step& step) {
    switch (step.action) {
        case Action::HeapOverrunFreed:
            std::free(OverrunHeapBlock(step.count));
            break;
        case Action::HeapOverrunKept:
            OverrunHeapBlock(step.count);
            break;
        case Action::OwnBox:
            // Owned by no window, as a library's own box usually is: its loop
            // dispatches whatever reaches the caller's windows meanwhile.
            MessageBoxW(nullptr, step.text.c_str(), L"BrimlokStandIn", MB_OK);
            break;
        case Action::QuitFail:
            PostQuitMessage(0);
            break;
        case Action::Leave:
            RequestDeparture(DepartureOf(step.text));
            break;
        default:
            break;
    }
}
