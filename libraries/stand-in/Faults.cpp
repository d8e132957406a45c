#include "Faults.h"

#include <windows.h>
#include <intrin.h>

#include <cstdint>
#include <stdexcept>

namespace {

// Each fault in a function of its own, never inlined: the console's report
// names it, with its line where the build has line tables, and the frame
// below it.
// Volatile on both levels, as for the null write: the access must happen.
[[gnu::noinline]] void ReadBadAddress() {
    volatile int* volatile source = reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(kBadReadAddress));
    int value = *source;
    (void)value;
}

[[gnu::noinline]] void WriteBadAddress() {
    volatile int* volatile target = reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(kBadWriteAddress));
    *target = 1;
}

// A frame of a kilobyte each, used after the call so no call becomes a jump.
int Recurse(volatile char* previous, const volatile bool& forever) {
    volatile char frame[1024];
    frame[0] = previous != nullptr ? static_cast<char>(previous[0] + 1) : 0;
    if (!forever) return frame[0];
    return Recurse(frame, forever) + frame[1];
}

[[gnu::noinline]] void OverflowStack() {
    volatile bool forever = true;
    Recurse(nullptr, forever);
}

[[gnu::noinline]] void DivideByZero() {
    // Both volatile: GCC turns a division of a constant into compares, which do not trap.
    volatile int dividend = 100;
    volatile int zero = 0;
    volatile int quotient = dividend / zero;
    (void)quotient;
}

// As the system's heap reports damage it finds: a software exception, raised
// from inside the library, that nothing continues from.
[[gnu::noinline]] void RaiseHeapCorruption() {
    constexpr DWORD kHeapCorruption = 0xC0000374;
    RaiseException(kHeapCorruption, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

}  // namespace

bool IsFault(Action action) {
    switch (action) {
        case Action::CrashRead:
        case Action::CrashWrite:
        case Action::OverflowStack:
        case Action::Throw:
        case Action::Breakpoint:
        case Action::DivideByZero:
        case Action::RaiseHeapCorruption:
            return true;
        default:
            return false;
    }
}

void RaiseFault(Action action) {
    switch (action) {
        case Action::CrashRead:
            ReadBadAddress();
            break;
        case Action::CrashWrite:
            WriteBadAddress();
            break;
        case Action::OverflowStack:
            OverflowStack();
            break;
        case Action::Throw:
            throw std::runtime_error("BrimlokStandIn: thrown out of the entry point");
        case Action::Breakpoint:
            __debugbreak();
            break;
        case Action::DivideByZero:
            DivideByZero();
            break;
        case Action::RaiseHeapCorruption:
            RaiseHeapCorruption();
            break;
        default:
            break;
    }
}
