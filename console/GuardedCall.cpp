#include "GuardedCall.h"

#include <cstddef>

// Why a frame handler, written out by hand, and not a vectored handler: a
// vectored handler sees every exception first, also those a library throws
// and catches inside itself (the reference library reports each failure that
// way), and cannot tell which of them would leave it. A handler registered
// for one frame right around the call is asked only when nothing inside the
// library took the exception, on 64-bit Windows, 32-bit Windows and Wine alike,
// and before anything the window manager might do with it. mingw's g++ has no
// __try, so the frame is a few lines of assembly: on x86-64 its unwind data
// names the handler (.seh_handler), on x86 it pushes an exception registration
// record onto the thread's chain. The handler does not unwind the library's
// frames: it points the context at the frame's recovery code, which restores
// the caller's registers as the frame saved them and returns 1.

namespace {

#if defined(_WIN64)
// Where the frame keeps the fault record and its cookie: above the callee's shadow space.
constexpr std::size_t kFaultSlot = 32;
constexpr std::size_t kCookieSlot = 40;
constexpr ULONG_PTR kCookie = 0x4272696D6C6F6B47;
#else
// The registration record: next record, handler, then the fault record and the cookie.
constexpr std::size_t kFaultSlot = 8;
constexpr std::size_t kCookieSlot = 12;
constexpr ULONG_PTR kCookie = 0x426C6B47;
#endif

void Record(const EXCEPTION_RECORD& record, CalleeFault& fault) {
    fault.code = record.ExceptionCode;
    fault.flags = record.ExceptionFlags;
    fault.address = record.ExceptionAddress;
    fault.parameterCount =
        record.NumberParameters < EXCEPTION_MAXIMUM_PARAMETERS ? record.NumberParameters : EXCEPTION_MAXIMUM_PARAMETERS;
    for (DWORD index = 0; index < fault.parameterCount; ++index) {
        fault.parameters[index] = record.ExceptionInformation[index];
    }
}

}  // namespace

#if defined(_MSC_VER)

bool CallGuarded(GuardedCallee callee, void* argument, CalleeFault& fault) {
    __try {
        callee(argument);
        return true;
    } __except (Record(*GetExceptionInformation()->ExceptionRecord, fault), EXCEPTION_EXECUTE_HANDLER) {
        return false;
    }
}

#else

extern "C" {
int GuardedCallFrame(GuardedCallee callee, void* argument, CalleeFault* fault, ULONG_PTR cookie);
void GuardedCallRecovery();
EXCEPTION_DISPOSITION GuardedCallHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context, void* dispatcher);
}

namespace {

// Records the fault and points the context at the frame's recovery code.
void ResumeInFrame(EXCEPTION_RECORD* record, void* frame, CONTEXT* context) {
    Record(*record, **reinterpret_cast<CalleeFault**>(static_cast<char*>(frame) + kFaultSlot));
    // A C++ throw is raised as not continuable; this frame goes on all the same, elsewhere.
    record->ExceptionFlags &= ~EXCEPTION_NONCONTINUABLE;
#if defined(_WIN64)
    context->Rsp = reinterpret_cast<DWORD64>(frame);
    context->Rip = reinterpret_cast<DWORD64>(&GuardedCallRecovery);
#else
    context->Esp = reinterpret_cast<DWORD>(frame);
    context->Eip = reinterpret_cast<DWORD>(&GuardedCallRecovery);
#endif
    constexpr DWORD kDirectionFlag = 0x400;
    context->EFlags &= ~kDirectionFlag;
}

// The innermost guarded frame on this thread's stack above the stack pointer:
// the one whose cookie slot holds its own address mixed with the cookie. Each
// frame clears its slot before it returns, so no stale cookie lies around.
void* FindGuardedFrame(ULONG_PTR stackPointer) {
    // The committed stack from here up is one region, which ends at the stack's base.
    MEMORY_BASIC_INFORMATION stack{};
    if (VirtualQuery(reinterpret_cast<const void*>(stackPointer), &stack, sizeof stack) == 0) return nullptr;
    auto top = reinterpret_cast<ULONG_PTR>(stack.BaseAddress) + stack.RegionSize;
    for (ULONG_PTR slot = stackPointer & ~(sizeof(ULONG_PTR) - 1); slot < top; slot += sizeof(ULONG_PTR)) {
        if (*reinterpret_cast<const ULONG_PTR*>(slot) == (slot ^ kCookie)) {
            return reinterpret_cast<void*>(slot - kCookieSlot);
        }
    }
    return nullptr;
}

// A stack overflow is the one exception not left to the frame handler: the
// search through the library's frames needs stack, and there is none left
// (under Wine about 2 KiB, and the search dies in it). No library can go on
// from its own overflow either, so it is taken before the search.
LONG CALLBACK StackOverflowHandler(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != STATUS_STACK_OVERFLOW) return EXCEPTION_CONTINUE_SEARCH;
#if defined(_WIN64)
    void* frame = FindGuardedFrame(exception->ContextRecord->Rsp);
#else
    void* frame = FindGuardedFrame(exception->ContextRecord->Esp);
#endif
    if (frame == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    ResumeInFrame(exception->ExceptionRecord, frame, exception->ContextRecord);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The overflow handler is there only while a guarded call runs.
class StackOverflowWatch {
public:
    StackOverflowWatch() : m_handler(AddVectoredExceptionHandler(TRUE, &StackOverflowHandler)) {}
    ~StackOverflowWatch() {
        if (m_handler != nullptr) RemoveVectoredExceptionHandler(m_handler);
    }
    StackOverflowWatch(const StackOverflowWatch&) = delete;
    StackOverflowWatch& operator=(const StackOverflowWatch&) = delete;

private:
    void* m_handler;
};

}  // namespace

EXCEPTION_DISPOSITION GuardedCallHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context, void*) {
    if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0) return ExceptionContinueSearch;
    ResumeInFrame(record, frame, context);
    return ExceptionContinueExecution;
}

#if defined(__x86_64__)
// Saves every register the Windows x64 convention makes the callee keep, so
// the recovery code can give the caller back exactly what it had.
asm(R"(
    .intel_syntax noprefix
    .text
    .globl GuardedCallFrame
    .globl GuardedCallRecovery
    .def GuardedCallFrame; .scl 2; .type 32; .endef
    .seh_proc GuardedCallFrame
GuardedCallFrame:
    push rbp
    .seh_pushreg rbp
    push rbx
    .seh_pushreg rbx
    push rsi
    .seh_pushreg rsi
    push rdi
    .seh_pushreg rdi
    push r12
    .seh_pushreg r12
    push r13
    .seh_pushreg r13
    push r14
    .seh_pushreg r14
    push r15
    .seh_pushreg r15
    sub rsp, 216
    .seh_stackalloc 216
    movaps [rsp+48], xmm6
    .seh_savexmm xmm6, 48
    movaps [rsp+64], xmm7
    .seh_savexmm xmm7, 64
    movaps [rsp+80], xmm8
    .seh_savexmm xmm8, 80
    movaps [rsp+96], xmm9
    .seh_savexmm xmm9, 96
    movaps [rsp+112], xmm10
    .seh_savexmm xmm10, 112
    movaps [rsp+128], xmm11
    .seh_savexmm xmm11, 128
    movaps [rsp+144], xmm12
    .seh_savexmm xmm12, 144
    movaps [rsp+160], xmm13
    .seh_savexmm xmm13, 160
    movaps [rsp+176], xmm14
    .seh_savexmm xmm14, 176
    movaps [rsp+192], xmm15
    .seh_savexmm xmm15, 192
    .seh_endprologue
    .seh_handler GuardedCallHandler, @except
    mov [rsp+32], r8
    lea rax, [rsp+40]
    xor r9, rax
    mov [rax], r9
    mov rax, rcx
    mov rcx, rdx
    call rax
    xor eax, eax
    jmp 1f
GuardedCallRecovery:
    mov eax, 1
1:
    mov qword ptr [rsp+40], 0
    movaps xmm6, [rsp+48]
    movaps xmm7, [rsp+64]
    movaps xmm8, [rsp+80]
    movaps xmm9, [rsp+96]
    movaps xmm10, [rsp+112]
    movaps xmm11, [rsp+128]
    movaps xmm12, [rsp+144]
    movaps xmm13, [rsp+160]
    movaps xmm14, [rsp+176]
    movaps xmm15, [rsp+192]
    add rsp, 216
    pop r15
    pop r14
    pop r13
    pop r12
    pop rdi
    pop rsi
    pop rbx
    pop rbp
    ret
    .seh_endproc
    .att_syntax prefix
)");
#elif defined(__i386__)
// The registration record lies on this frame; the recovery code takes it off
// the chain again, whatever the library left there.
asm(R"(
    .intel_syntax noprefix
    .text
    .globl _GuardedCallFrame
    .globl _GuardedCallRecovery
    .def _GuardedCallFrame; .scl 2; .type 32; .endef
_GuardedCallFrame:
    push ebp
    mov ebp, esp
    push ebx
    push esi
    push edi
    push dword ptr [ebp+20]
    push dword ptr [ebp+16]
    push OFFSET _GuardedCallHandler
    push dword ptr fs:[0]
    mov dword ptr fs:[0], esp
    lea eax, [esp+12]
    xor [eax], eax
    push dword ptr [ebp+12]
    call dword ptr [ebp+8]
    lea esp, [ebp-28]
    xor eax, eax
    jmp 1f
_GuardedCallRecovery:
    lea ebp, [esp+28]
    mov eax, 1
1:
    mov dword ptr [esp+12], 0
    pop ecx
    mov dword ptr fs:[0], ecx
    add esp, 12
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
    .att_syntax prefix
)");
#else
#error "a guarded library call needs this architecture's frame code"
#endif

bool CallGuarded(GuardedCallee callee, void* argument, CalleeFault& fault) {
    ArmStackGuardPage();
    StackOverflowWatch watch;
    return GuardedCallFrame(callee, argument, &fault, kCookie) == 0;
}

#endif

bool ArmStackGuardPage() {
    // Room below an overflow for the handlers that catch it: Wine keeps none
    // of its own and needs a few kilobytes just to raise the exception.
    constexpr ULONG kOverflowRoom = 64 * 1024;
    ULONG guarantee = kOverflowRoom;
    if (!SetThreadStackGuarantee(&guarantee)) return false;
    guarantee = guarantee > kOverflowRoom ? guarantee : kOverflowRoom;
    volatile char marker = 0;
    MEMORY_BASIC_INFORMATION stack{};
    if (VirtualQuery(const_cast<char*>(&marker), &stack, sizeof stack) == 0) return false;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    // Above the lowest page, which is never used, and above the room kept for
    // the handlers; well below what is in use now.
    auto* bottom = static_cast<char*>(stack.AllocationBase);
    char* guard = bottom + 2 * page + (guarantee + page - 1) / page * page;
    if (guard + 2 * page > const_cast<char*>(&marker)) return false;
    MEMORY_BASIC_INFORMATION there{};
    if (VirtualQuery(guard, &there, sizeof there) == 0) return false;
    // Not committed yet: the stack has not grown down there, the system's own guard page lies above.
    if (there.State != MEM_COMMIT || (there.Protect & PAGE_GUARD) != 0) return true;
    DWORD previous = 0;
    return VirtualProtect(guard, page, PAGE_READWRITE | PAGE_GUARD, &previous) != FALSE;
}
