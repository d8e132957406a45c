#include "LibraryCallGuard.h"

#include "common/FaultText.h"
#include "framework/CWinApp.h"

namespace {

constexpr DWORD kAccessViolation = 0xC0000005;
constexpr DWORD kStackOverflow = 0xC00000FD;

std::wstring Widen(const char* text) {
    std::wstring wide;
    for (; *text != '\0'; ++text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
    return wide;
}

// For an access violation: what the library did, and where.
std::wstring AccessLine(const CalleeFault& fault) {
    if (fault.parameterCount < 2) return {};
    const wchar_t* verb = fault.parameters[0] == 1 ? L"写入" : fault.parameters[0] == 8 ? L"执行" : L"读取";
    return std::wstring(verb) + L"地址 " + HexAddress(fault.parameters[1]) + L" 时出错。\n";
}

// When the address lies just past one of the buffers or before its start.
std::wstring BufferLine(const CalleeFault& fault, std::initializer_list<CalleeBuffer> buffers) {
    if (fault.parameterCount < 2) return {};
    const auto* address = reinterpret_cast<const void*>(fault.parameters[1]);
    bool wrote = fault.parameters[0] == 1;
    for (const CalleeBuffer& callee : buffers) {
        std::wstring where = std::wstring(callee.name) + L"的";
        std::wstring capacity = L"（容量 " + callee.capacity + L"）。\n";
        if (callee.buffer.IsPastEnd(address)) return (wrote ? L"写出了" : L"读过了") + where + L"末尾" + capacity;
        if (callee.buffer.IsBeforeStart(address)) {
            return (wrote ? L"写到了" : L"读到了") + where + L"开头之前" + capacity;
        }
    }
    return {};
}

constexpr wchar_t kDamagedLine[] = L"Brimlok.dll 现在可能处于损坏状态，最安全的做法是重新启动调试工具。";

}  // namespace

bool LibraryCallGuard::Check(const char* entryPoint, std::initializer_list<CalleeBuffer> buffers,
                             const CalleeFault* fault) {
    if (fault != nullptr) {
        // Without a new guard page the next overflow would find no room to be caught in.
        bool guardRestored = fault->code != kStackOverflow || ArmStackGuardPage();
        AfxMessageBox(Describe(entryPoint, buffers, *fault, guardRestored).c_str(), MB_OK);
        return false;
    }
    for (const CalleeBuffer& callee : buffers) {
        if (!callee.buffer.SentinelsIntact()) {
            std::wstring text = Widen(entryPoint) + L" 写到了" + callee.name + L"的开头之前（容量 " + callee.capacity +
                                L"）。\n" + kDamagedLine;
            AfxMessageBox(text.c_str(), MB_OK);
            return false;
        }
    }
    return true;
}

std::wstring LibraryCallGuard::Describe(const char* entryPoint, std::initializer_list<CalleeBuffer> buffers,
                                        const CalleeFault& fault, bool guardRestored) {
    std::wstring text = Widen(entryPoint) + L" 中发生异常：" + ExceptionName(fault.code) + L" " + HexCode(fault.code) +
                        L"\n位置：" + CodeLocation(fault.address) + L"\n";
    if (fault.code == kAccessViolation) text += AccessLine(fault) + BufferLine(fault, buffers);
    if (!guardRestored) text += L"栈的保护页无法恢复：下一次栈溢出将结束调试工具。\n";
    return text + kDamagedLine;
}
