#include "Departure.h"

// Read by the entry points' last instructions (Exports.cpp), which are written
// in assembly: so a plain C variable, not a member of the stand-in's state.
extern "C" {
int standInDeparture = 0;
}

void RequestDeparture(Departure departure) { standInDeparture = static_cast<int>(departure); }

#if defined(__x86_64__)
// Jumped to by every entry point after its work, with the stack as at its
// entry (the return address on top): whatever it changes, it changes for the
// caller. The caller's shadow space, ours to use, holds the control words.
asm(R"(
    .intel_syntax noprefix
    .text
    .globl StandInDepart
    .def StandInDepart; .scl 2; .type 32; .endef
StandInDepart:
    mov r10d, dword ptr [rip + standInDeparture]
    mov dword ptr [rip + standInDeparture], 0
    cmp r10d, 1
    je 1f
    cmp r10d, 2
    je 2f
    cmp r10d, 3
    je 3f
    cmp r10d, 4
    je 4f
    cmp r10d, 5
    je 5f
    cmp r10d, 6
    je 6f
    ret
1:
    std
    ret
2:
    stmxcsr dword ptr [rsp+8]
    and dword ptr [rsp+8], 0xFFFFEFFF
    ldmxcsr dword ptr [rsp+8]
    ret
3:
    fnstcw word ptr [rsp+8]
    and word ptr [rsp+8], 0xFCFF
    fldcw word ptr [rsp+8]
    ret
4:
    ret 8
5:
    movabs rbx, 0x5A5A5A5A5A5A5A5A
    ret
6:
    lea rcx, [rip + __ImageBase]
    jmp qword ptr [rip + __imp_FreeLibrary]
    .att_syntax prefix
)");
#endif
