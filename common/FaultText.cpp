/*
 * Gives exceptions names from a fixed table of codes, and code addresses names as module file name
 * plus offset. Each result is built on the heap as a std::wstring.
 */
#include "FaultText.h"

#include "NumberText.h"

#include <cwchar>

namespace {

struct NamedCode {
    DWORD code;
    const wchar_t* name;
};

// A C++ exception shows as the code of the compiler that threw it.
constexpr NamedCode kExceptionNames[] = {
    {0xC0000005, L"访问冲突"},
    {0xC00000FD, L"栈溢出"},
    {0xC000001D, L"非法指令"},
    {0xC0000096, L"特权指令"},
    {0xC0000094, L"整数除以零"},
    {0xC0000095, L"整数溢出"},
    {0x80000003, L"断点"},
    {0x80000004, L"单步"},
    {0x80000002, L"数据未对齐"},
    {0x80000001, L"保护页违例"},
    {0xC0000006, L"页内错误"},
    {0xC0000008, L"无效句柄"},
    {0xC000008C, L"数组越界"},
    {0xC000008E, L"浮点数除以零"},
    {0xC000008D, L"浮点非规格化操作数"},
    {0xC000008F, L"浮点结果不精确"},
    {0xC0000090, L"浮点无效运算"},
    {0xC0000091, L"浮点溢出"},
    {0xC0000092, L"浮点栈检查失败"},
    {0xC0000093, L"浮点下溢"},
    {0xC00002B4, L"多个浮点异常"},
    {0xC00002B5, L"多个浮点陷阱"},
    {0xC0000409, L"栈缓冲区溢出"},
    {0xC0000374, L"堆已损坏"},
    {0xC0000017, L"内存不足"},
    {0xC0000025, L"不可继续的异常"},
    {0xC0000026, L"无效的异常处置"},
    {0xC0000194, L"可能死锁"},
    {0xC0000420, L"断言失败"},
    {0xC0000602, L"快速失败"},
    {0xE06D7363, L"C++ 异常（MSVC）"},
    {0x20474343, L"C++ 异常（GCC）"},
};

}  // namespace

// Linear scan in table order. A code that is not in the table gets the fallback name.
std::wstring ExceptionName(DWORD code) {
    for (const NamedCode& named : kExceptionNames) {
        if (named.code == code) return named.name;
    }
    return L"未知异常";
}

// Eight digits are always written, so small codes keep their leading zeros.
std::wstring HexCode(DWORD code) { return L"0x" + HexText(code, 8); }

// A digit count below 1 is raised to 1, so zero still prints as "0x0".
std::wstring HexAddress(std::uint64_t address, int digits) {
    return L"0x" + HexText(address, static_cast<unsigned>(digits < 1 ? 1 : digits));
}

std::wstring CodeLocation(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const wchar_t*>(address), &module)) {
        // An address that no module holds is printed as a bare address, as wide as a pointer.
        return HexAddress(reinterpret_cast<std::uintptr_t>(address));
    }
    wchar_t path[MAX_PATH] = {};
    // Paths longer than MAX_PATH come back cut. Only a backslash counts as a separator, and a path
    // without one is used whole.
    GetModuleFileNameW(module, path, MAX_PATH);
    const wchar_t* name = std::wcsrchr(path, L'\\');
    name = name != nullptr ? name + 1 : path;
    // For example, a module loaded at 0x10000000 and an address of 0x10001A2B give "+0x1A2B".
    auto offset =
        static_cast<unsigned long long>(static_cast<const char*>(address) - reinterpret_cast<const char*>(module));
    return name + (L"+0x" + HexText(offset));
}
