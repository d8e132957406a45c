/*
 * Turns what a guarded library call left changed in its caller's state into report lines, one line
 * for each kind of change: stack pointer shift, direction flag, MXCSR or x87 control bits, and
 * callee-saved registers. Each line names the entry point and says the state was restored.
 */
#include "CallerStateText.h"

#include "common/FaultText.h"
#include "common/NumberText.h"

namespace {

// Bit 10 of the flags register, the direction flag; the caller always has it clear, so a set bit
// means the callee left it set.
constexpr ULONG_PTR kDirectionFlag = 0x400;
// MXCSR's control bits are the callee's to keep; its six status flags are not.
constexpr DWORD kMxcsrControl = 0xFFC0;
// So are the x87 control word's; bits 6 and 13-15 are reserved, compared not.
constexpr WORD kX87Control = 0x1F3F;

std::wstring Hex(unsigned long long value, unsigned digits) { return L"0x" + HexText(value, digits); }

std::wstring Changed(const std::wstring& entryPoint, const wchar_t* what, const std::wstring& before,
                     const std::wstring& after) {
    return entryPoint + L" 返回时改动了" + what + L"：" + before + L" → " + after + L"，已恢复。\n";
}

std::wstring StackLine(const std::wstring& entryPoint, LONG_PTR shift) {
    // Sign and magnitude written separately, so a shift of -12 reads "-12".
    std::wstring bytes =
        (shift > 0 ? L"+" : L"-") + DecimalText(static_cast<unsigned long long>(shift > 0 ? shift : -shift));
    return entryPoint + L" 返回时栈指针偏移了 " + bytes +
           L" 字节：调用约定不符（入口点应为 __cdecl，由调用者清理参数，且不多弹出也不少弹出栈），已恢复。\n";
}

std::wstring RegisterLine(const std::wstring& entryPoint, DWORD changed) {
    std::wstring names;
    // Ends at the first bit with no register name; changed 0b101 on x86-64 lists "RBX、RSI".
    for (unsigned bit = 0; const wchar_t* name = CalleeSavedRegisterName(bit); ++bit) {
        if ((changed & (1u << bit)) == 0) continue;
        if (!names.empty()) names += L"、";
        names += name;
    }
    return entryPoint + L" 返回时改动了被调用者保存的寄存器 " + names + L"，已恢复。\n";
}

}  // namespace

std::wstring CallerStateLines(const std::wstring& entryPoint, const CallerStateChange& change) {
    std::wstring lines;
    if (change.stackShift != 0) lines += StackLine(entryPoint, change.stackShift);
    if ((change.flags & kDirectionFlag) != 0) lines += Changed(entryPoint, L"方向标志（DF）", L"0", L"1");
    // Only control bits count: before 0x1F80, after 0x1FA0 differ in a status flag alone and add
    // no line.
    if (((change.mxcsrBefore ^ change.mxcsrAfter) & kMxcsrControl) != 0) {
        lines += Changed(entryPoint, L" MXCSR（浮点控制寄存器）", Hex(change.mxcsrBefore & kMxcsrControl, 4),
                         Hex(change.mxcsrAfter & kMxcsrControl, 4));
    }
    if (((change.x87Before ^ change.x87After) & kX87Control) != 0) {
        lines += Changed(entryPoint, L" x87 控制字", Hex(change.x87Before, 4), Hex(change.x87After, 4));
    }
    if (change.changedRegisters != 0) lines += RegisterLine(entryPoint, change.changedRegisters);
    return lines;
}
