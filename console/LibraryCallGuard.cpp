#include "LibraryCallGuard.h"

#include "CallerStateText.h"
#include "common/FaultSymbols.h"
#include "common/FaultText.h"
#include "common/HeapCheck.h"
#include "common/NumberText.h"
#include "framework/CWinApp.h"

namespace {

constexpr DWORD kAccessViolation = 0xC0000005;
constexpr DWORD kStackOverflow = 0xC00000FD;

// For an access violation: what the library did, and where.
std::wstring AccessLine(const FaultRecord& fault) {
    if (fault.parameterCount < 2) return {};
    const wchar_t* verb = fault.parameters[0] == 1 ? L"写入" : fault.parameters[0] == 8 ? L"执行" : L"读取";
    return std::wstring(verb) + L"地址 " + HexAddress(fault.parameters[1]) + L" 时出错。\n";
}

// When the address lies just past one of the buffers or before its start.
std::wstring BufferLine(const FaultRecord& fault, std::initializer_list<CalleeBuffer> buffers) {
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

void LibraryCallGuard::Watch(HMODULE library) {
    m_library = library;
    m_range = ModuleRange::Of(library);
}

void LibraryCallGuard::ReadExceptionText(CxxExceptionSnapshot& exception) {
    // what() is the library's own code, as damaged as the rest of it may be:
    // called guarded like an entry point, its text simply missing if it faults.
    if (exception.form != CxxForm::Gcc || !exception.isStdException || exception.hasWhat) return;
    LibraryCall read{reinterpret_cast<const void*>(&ReadExceptionTextOf), {reinterpret_cast<ULONG_PTR>(&exception)}};
    GuardedCallRecord ignored;
    CallGuarded(read, ignored);
}

void LibraryCallGuard::ReadExceptionTextOf(CxxExceptionSnapshot* exception) { ReadCxxWhat(*exception); }

void LibraryCallGuard::Refuse(std::wstring command) {
    if (!m_refused.empty()) m_refused += L"、";
    m_refused += L"“" + command + L"”";
}

bool LibraryCallGuard::Run(brimlok::EntryPoint entryPoint, std::initializer_list<CalleeBuffer> buffers,
                           const LibraryCall& call) {
    GuardedCallRecord record;
    m_running = brimlok::NameOf(entryPoint).data();
    bool returned = CallGuarded(call, record);
    m_running = nullptr;
    if (!returned) ReadExceptionText(record.fault.cxx);

    std::wstring name = brimlok::WideNameOf(entryPoint);
    std::wstring report = returned ? CallerStateLines(name, record.change) : FaultLines(name, buffers, record.fault);
    std::wstring sentinels = returned ? SentinelLines(name, buffers) : std::wstring();
    std::wstring heap = HeapLines(name);
    std::wstring unload = UnloadLines(name);
    report += sentinels + heap + unload + QuitLines(name) + RefusalLines(name);
    if (!returned || !sentinels.empty() || !heap.empty() || !unload.empty()) report += kDamagedLine;
    if (!report.empty()) {
        if (report.back() == L'\n') report.pop_back();
        AfxMessageBox(report.c_str(), MB_OK);
    }
    return returned && sentinels.empty();
}

std::wstring LibraryCallGuard::FaultLines(const std::wstring& entryPoint, std::initializer_list<CalleeBuffer> buffers,
                                          const FaultRecord& fault) {
    std::wstring text = entryPoint + L" 中发生异常：" + ExceptionName(fault.code) + L" " + HexCode(fault.code) + L"\n" +
                        FaultPlaceText(fault, m_range);
    if (fault.code == kAccessViolation) text += AccessLine(fault) + BufferLine(fault, buffers);
    // Without a new guard page the next overflow would find no room to be caught in.
    if (fault.code == kStackOverflow && !ArmStackGuardPage()) {
        text += L"栈的保护页无法恢复：下一次栈溢出将结束调试工具。\n";
    }
    return text;
}

std::wstring LibraryCallGuard::SentinelLines(const std::wstring& entryPoint,
                                             std::initializer_list<CalleeBuffer> buffers) {
    for (const CalleeBuffer& callee : buffers) {
        if (!callee.buffer.SentinelsIntact()) {
            return entryPoint + L" 写到了" + callee.name + L"的开头之前（容量 " + callee.capacity + L"）。\n";
        }
    }
    return {};
}

std::wstring LibraryCallGuard::HeapLines(const std::wstring& entryPoint) {
    // Once damaged, the heap stays so: told once, at the call that did it, and
    // not blamed on every later call.
    // The console's own allocations live on a heap of their own (app/ProgramHeap.cpp),
    // so this report can still be made.
    if (m_heapDamaged || SharedHeapsIntact()) return {};
    m_heapDamaged = true;
    return entryPoint + L" 调用后，进程的堆已损坏（堆检查 HeapValidate 失败）：库写坏了它分配的内存之外的数据。" +
           L"调试工具的下一次内存分配就可能崩溃，请尽快重新启动调试工具。\n";
}

std::wstring LibraryCallGuard::QuitLines(const std::wstring& entryPoint) {
    // A quit request of the library's would end the console's loop at once; it
    // is taken off the queue here, so the call's own outcome is still shown.
    MSG quit{};
    if (!PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return {};
    return entryPoint + L" 在调用期间请求结束程序（WM_QUIT，退出代码 " +
           DecimalText(static_cast<unsigned>(quit.wParam)) + L"）：该请求已从消息队列中取走，调试工具继续运行。\n";
}

std::wstring LibraryCallGuard::UnloadLines(const std::wstring& entryPoint) {
    if (m_library == nullptr) return {};
    HMODULE atBase = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(m_library), &atBase) &&
        atBase == m_library) {
        return {};
    }
    std::wstring base = HexAddress(reinterpret_cast<std::uintptr_t>(m_library));
    m_library = nullptr;
    return L"Brimlok.dll 在 " + entryPoint + L" 调用期间卸载了自己（FreeLibrary）：它已不在 " + base +
           L" 处。之后的命令无法再调用它。\n";
}

std::wstring LibraryCallGuard::RefusalLines(const std::wstring& entryPoint) {
    if (m_refused.empty()) return {};
    std::wstring text = entryPoint + L" 运行期间处理了调试工具的窗口消息（例如显示了它自己的消息框）：期间按下的" +
                        m_refused + L"未执行，以免在它的调用之中再调用 Brimlok.dll。\n";
    m_refused.clear();
    return text;
}
