#include "GuardedCall.h"

#include <cstddef>

#if defined(_MSC_VER)
#include <float.h>
#include <xmmintrin.h>
#endif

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

// The cookie is also written into the frame's assembly, hence a macro.
#if defined(_WIN64)
#define GUARD_COOKIE 0x4272696D6C6F6B47
// Where the frame keeps the call's record and its cookie: above the callee's shadow space.
constexpr std::size_t kRecordSlot = 32;
constexpr std::size_t kCookieSlot = 40;
#else
#define GUARD_COOKIE 0x426C6B47
// The registration record: next record, handler, then the call's record and the cookie.
constexpr std::size_t kRecordSlot = 8;
constexpr std::size_t kCookieSlot = 12;
#endif
constexpr ULONG_PTR kCookie = GUARD_COOKIE;

#if defined(_WIN64)
constexpr const wchar_t* kCalleeSavedRegisters[] = {
    L"RBX",  L"RBP",  L"RSI",  L"RDI",   L"R12",   L"R13",   L"R14",   L"R15",   L"XMM6",
    L"XMM7", L"XMM8", L"XMM9", L"XMM10", L"XMM11", L"XMM12", L"XMM13", L"XMM14", L"XMM15",
};
#else
constexpr const wchar_t* kCalleeSavedRegisters[] = {L"EBX", L"EBP", L"ESI", L"EDI"};
#endif

}  // namespace

#if defined(_MSC_VER)

// No assembly here (MSVC has no inline assembly on x64): the floating-point
// control words are compared around the call; the flags, registers and stack
// pointer are left to the compiler. Written for MSVC, never compiled here.
bool CallGuarded(const LibraryCall& call, GuardedCallRecord& record) {
    using Entry = void(__cdecl*)(ULONG_PTR, ULONG_PTR, ULONG_PTR);
    // As in the frame code below: room kept for the filter, so every overflow is caught, not only the first.
    ArmStackGuardPage();
    record.change.mxcsrBefore = _mm_getcsr();
    record.change.x87Before = static_cast<WORD>(_control87(0, 0));
    __try {
        reinterpret_cast<Entry>(call.function)(call.arguments[0], call.arguments[1], call.arguments[2]);
    } __except (CaptureFault(*GetExceptionInformation()->ExceptionRecord, *GetExceptionInformation()->ContextRecord,
                             record.fault),
                EXCEPTION_EXECUTE_HANDLER) {
        _mm_setcsr(record.change.mxcsrBefore);
        return false;
    }
    record.change.mxcsrAfter = _mm_getcsr();
    record.change.x87After = static_cast<WORD>(_control87(0, 0));
    _mm_setcsr(record.change.mxcsrBefore);
    return true;
}

#else

extern "C" {
int GuardedCallFrame(const LibraryCall* call, GuardedCallRecord* record, ULONG_PTR cookie);
void GuardedCallRecovery();
EXCEPTION_DISPOSITION GuardedCallHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context, void* dispatcher);
}

namespace {

// Records the fault, its frames walked from the context as the library left
// it, and points the context at the frame's recovery code.
void ResumeInFrame(EXCEPTION_RECORD* record, void* frame, CONTEXT* context) {
    CaptureFault(*record, *context,
                 (*reinterpret_cast<GuardedCallRecord**>(static_cast<char*>(frame) + kRecordSlot))->fault);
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

#define GUARD_TEXT(value) #value
#define GUARD_STRING(value) GUARD_TEXT(value)

#if defined(__x86_64__)
static_assert(offsetof(CallerStateChange, stackShift) == 0 && offsetof(CallerStateChange, flags) == 8 &&
                  offsetof(CallerStateChange, mxcsrBefore) == 16 && offsetof(CallerStateChange, mxcsrAfter) == 20 &&
                  offsetof(CallerStateChange, x87Before) == 24 && offsetof(CallerStateChange, x87After) == 26 &&
                  offsetof(CallerStateChange, changedRegisters) == 28 && offsetof(LibraryCall, arguments) == 8,
              "the frame's assembly reads and writes these offsets");
// Saves every register the Windows x64 convention makes the callee keep, and
// the floating-point control words, so the recovery code can give the caller
// back exactly what it had. After a normal return the frame is found again by
// its cookie (the callee may have returned with the stack pointer moved), and
// what the callee changed is written down before it is put back.
asm(R"(
    .intel_syntax noprefix
    .macro GUARD_CHECK_GPR reg, slot, bit
    cmp \reg, [rsp+\slot]
    je 9f
    or edx, 1 << \bit
9:
    .endm
    .macro GUARD_CHECK_XMM reg, slot, bit
    movaps xmm0, [rsp+\slot]
    pcmpeqb xmm0, \reg
    pmovmskb ecx, xmm0
    cmp ecx, 0xFFFF
    je 9f
    or edx, 1 << \bit
9:
    .endm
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
    sub rsp, 232
    .seh_stackalloc 232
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
    mov [rsp+32], rdx
    lea rax, [rsp+40]
    xor r8, rax
    mov [rax], r8
    stmxcsr dword ptr [rsp+208]
    fnstcw word ptr [rsp+212]
    mov rax, [rcx]
    mov rdx, [rcx+16]
    mov r8, [rcx+24]
    mov rcx, [rcx+8]
    call rax
    mov r10, rsp
    pushfq
    pop r11
    movabs rdx, )" GUARD_STRING(GUARD_COOKIE) R"(
    lea rcx, [r10-512]
    and rcx, -8
    lea r8, [r10+512]
2:
    mov rax, rcx
    xor rax, rdx
    cmp [rcx], rax
    je 3f
    add rcx, 8
    cmp rcx, r8
    jb 2b
    lea rcx, [r10+40]
3:
    lea rsp, [rcx-40]
    mov rax, [rsp+32]
    mov rcx, r10
    sub rcx, rsp
    mov [rax], rcx
    mov [rax+8], r11
    stmxcsr dword ptr [rsp+216]
    fnstcw word ptr [rsp+220]
    mov ecx, [rsp+208]
    mov [rax+16], ecx
    mov ecx, [rsp+216]
    mov [rax+20], ecx
    mov cx, [rsp+212]
    mov [rax+24], cx
    mov cx, [rsp+220]
    mov [rax+26], cx
    xor edx, edx
    GUARD_CHECK_GPR rbx, 280, 0
    GUARD_CHECK_GPR rbp, 288, 1
    GUARD_CHECK_GPR rsi, 272, 2
    GUARD_CHECK_GPR rdi, 264, 3
    GUARD_CHECK_GPR r12, 256, 4
    GUARD_CHECK_GPR r13, 248, 5
    GUARD_CHECK_GPR r14, 240, 6
    GUARD_CHECK_GPR r15, 232, 7
    GUARD_CHECK_XMM xmm6, 48, 8
    GUARD_CHECK_XMM xmm7, 64, 9
    GUARD_CHECK_XMM xmm8, 80, 10
    GUARD_CHECK_XMM xmm9, 96, 11
    GUARD_CHECK_XMM xmm10, 112, 12
    GUARD_CHECK_XMM xmm11, 128, 13
    GUARD_CHECK_XMM xmm12, 144, 14
    GUARD_CHECK_XMM xmm13, 160, 15
    GUARD_CHECK_XMM xmm14, 176, 16
    GUARD_CHECK_XMM xmm15, 192, 17
    mov [rax+28], edx
    xor eax, eax
    jmp 1f
GuardedCallRecovery:
    mov eax, 1
1:
    mov qword ptr [rsp+40], 0
    cld
    fnclex
    ldmxcsr dword ptr [rsp+208]
    fldcw word ptr [rsp+212]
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
    add rsp, 232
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
static_assert(offsetof(CallerStateChange, stackShift) == 0 && offsetof(CallerStateChange, flags) == 4 &&
                  offsetof(CallerStateChange, mxcsrBefore) == 8 && offsetof(CallerStateChange, mxcsrAfter) == 12 &&
                  offsetof(CallerStateChange, x87Before) == 16 && offsetof(CallerStateChange, x87After) == 18 &&
                  offsetof(CallerStateChange, changedRegisters) == 20 && offsetof(LibraryCall, arguments) == 4,
              "the frame's assembly reads and writes these offsets");
// The registration record lies on this frame; the recovery code takes it off
// the chain again, whatever the library left there. The three arguments are
// pushed for a __cdecl callee, so a __stdcall one shows as a stack pointer
// that came back moved by what it popped. Frame, from ebp down: the saved
// ebx, esi, edi; the control words (MXCSR before and after, x87 before and
// after); the cookie, the record, the handler and the chain's next record.
asm(R"(
    .intel_syntax noprefix
    .macro GUARD_CHECK_GPR reg, slot, bit
    cmp \reg, [ebp-\slot]
    je 9f
    or ecx, 1 << \bit
9:
    .endm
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
    sub esp, 16
    push dword ptr [ebp+16]
    push dword ptr [ebp+12]
    push OFFSET _GuardedCallHandler
    push dword ptr fs:[0]
    mov dword ptr fs:[0], esp
    lea eax, [esp+12]
    xor [eax], eax
    stmxcsr dword ptr [ebp-16]
    fnstcw word ptr [ebp-20]
    mov eax, [ebp+8]
    push dword ptr [eax+12]
    push dword ptr [eax+8]
    push dword ptr [eax+4]
    call dword ptr [eax]
    push ebp
    pushfd
    lea eax, [esp-512]
    and eax, -4
    lea edx, [esp+1024]
2:
    mov ecx, eax
    xor ecx, )" GUARD_STRING(GUARD_COOKIE) R"(
    cmp [eax], ecx
    je 3f
    add eax, 4
    cmp eax, edx
    jb 2b
    lea eax, [esp+8+56-32]
3:
    lea ebp, [eax+32]
    mov edx, [ebp-36]
    lea ecx, [esp+8]
    sub ecx, ebp
    add ecx, 56
    mov [edx], ecx
    mov ecx, [esp]
    mov [edx+4], ecx
    stmxcsr dword ptr [ebp-24]
    fnstcw word ptr [ebp-28]
    mov ecx, [ebp-16]
    mov [edx+8], ecx
    mov ecx, [ebp-24]
    mov [edx+12], ecx
    mov cx, [ebp-20]
    mov [edx+16], cx
    mov cx, [ebp-28]
    mov [edx+18], cx
    xor ecx, ecx
    mov eax, [esp+4]
    cmp eax, ebp
    je 4f
    or ecx, 2
4:
    GUARD_CHECK_GPR ebx, 4, 0
    GUARD_CHECK_GPR esi, 8, 2
    GUARD_CHECK_GPR edi, 12, 3
    mov [edx+20], ecx
    lea esp, [ebp-44]
    xor eax, eax
    jmp 1f
_GuardedCallRecovery:
    lea ebp, [esp+44]
    mov eax, 1
1:
    mov dword ptr [esp+12], 0
    pop ecx
    mov dword ptr fs:[0], ecx
    cld
    fnclex
    ldmxcsr dword ptr [ebp-16]
    fldcw word ptr [ebp-20]
    lea esp, [ebp-12]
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

bool CallGuarded(const LibraryCall& call, GuardedCallRecord& record) {
    ArmStackGuardPage();
    StackOverflowWatch watch;
    return GuardedCallFrame(&call, &record, kCookie) == 0;
}

#endif

const wchar_t* CalleeSavedRegisterName(unsigned bit) {
    return bit < sizeof kCalleeSavedRegisters / sizeof kCalleeSavedRegisters[0] ? kCalleeSavedRegisters[bit] : nullptr;
}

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
