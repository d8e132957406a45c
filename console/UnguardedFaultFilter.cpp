#include "UnguardedFaultFilter.h"

#include "GuardedCall.h"
#include "common/FaultSymbols.h"
#include "common/FaultText.h"
#include "common/FixedText.h"
#include "common/HeapCheck.h"
#include "common/ProcAddress.h"

#include <winternl.h>

#include <string>

namespace {

constexpr DWORD kAccessViolation = 0xC0000005;
constexpr DWORD kNobody = 0;
// The thread's start address, as the system recorded it.
constexpr auto kThreadStartAddress = static_cast<THREADINFOCLASS>(9);

// What the filter needs, kept where a filter function can reach it: no global.
struct FilterState {
    HWND window = nullptr;
    HMODULE library = nullptr;
    const wchar_t* caption = L"";
    DWORD consoleThread = 0;
    LPTOP_LEVEL_EXCEPTION_FILTER previous = nullptr;
    // The thread that is reporting, so a second fault waits for the first report.
    volatile LONG reportingThread = kNobody;
};

FilterState& State() {
    static FilterState state;
    return state;
}

const void* ThreadStartAddress() {
    using Query = NTSTATUS(NTAPI*)(HANDLE, THREADINFOCLASS, void*, ULONG, ULONG*);
    FARPROC found = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread");
    if (found == nullptr) return nullptr;
    auto query = AsFunction<Query>(found);
    void* start = nullptr;
    if (query(GetCurrentThread(), kThreadStartAddress, &start, sizeof start, nullptr) != 0) return nullptr;
    return start;
}

void AppendThreadLine(FixedText& text) {
    text.Append(L"线程：").AppendNumber(GetCurrentThreadId(), 10);
    if (GetCurrentThreadId() == State().consoleThread) {
        text.Append(L"（调试工具的界面线程）\n");
        return;
    }
    text.Append(L"（另一个线程");
    if (const void* start = ThreadStartAddress()) {
        text.Append(L"，起始于 ");
        AppendCodeLocation(text, start);
    }
    text.Append(L"）\n");
}

void AppendAccessLine(FixedText& text, const EXCEPTION_RECORD& record) {
    if (record.ExceptionCode != kAccessViolation || record.NumberParameters < 2) return;
    ULONG_PTR kind = record.ExceptionInformation[0];
    text.Append(kind == 1 ? L"\n写入" : kind == 8 ? L"\n执行" : L"\n读取").Append(L"地址 ");
    AppendHexAddress(text, record.ExceptionInformation[1]);
    text.Append(L" 时出错。");
}

}  // namespace

UnguardedFaultFilter::~UnguardedFaultFilter() {
    if (!m_installed) return;
    SetUnhandledExceptionFilter(State().previous);
    State().window = nullptr;
}

void UnguardedFaultFilter::Install(HWND window, const wchar_t* caption) {
    FilterState& state = State();
    state.window = window;
    state.caption = caption;
    state.consoleThread = GetCurrentThreadId();
    state.previous = SetUnhandledExceptionFilter(&Filter);
    m_installed = true;
}

LONG WINAPI UnguardedFaultFilter::Filter(EXCEPTION_POINTERS* pointers) {
    FilterState& state = State();
    DWORD self = GetCurrentThreadId();
    LONG reporting = InterlockedCompareExchange(&state.reportingThread, static_cast<LONG>(self), kNobody);
    if (reporting == static_cast<LONG>(self)) {
        // A fault while this thread's own box is open (the library's window procedure again): end at once.
        TerminateProcess(GetCurrentProcess(), pointers->ExceptionRecord->ExceptionCode);
    }
    // Another thread's box is open: it ends the process once it is read.
    if (reporting != kNobody) Sleep(INFINITE);
    Report(*pointers);
}

void UnguardedFaultFilter::Watch(HMODULE library) { State().library = library; }

bool UnguardedFaultFilter::AppendFaultPlace(FixedText& text, const EXCEPTION_POINTERS& pointers) {
    // The names are made with the heap: only when the heaps are sound, and in
    // a guarded call, so a fault while naming leaves the plain place below.
    if (!SharedHeapsIntact()) return false;
    LibraryCall call{reinterpret_cast<const void*>(&AppendFaultPlaceOf),
                     {reinterpret_cast<ULONG_PTR>(&pointers), reinterpret_cast<ULONG_PTR>(&text)}};
    GuardedCallRecord ignored;
    return CallGuarded(call, ignored);
}

void UnguardedFaultFilter::AppendFaultPlaceOf(const EXCEPTION_POINTERS* pointers, FixedText* text) {
    FaultRecord fault;
    CaptureFault(*pointers->ExceptionRecord, *pointers->ContextRecord, fault);
    ReadCxxWhat(fault.cxx);
    std::wstring place = FaultPlaceText(fault, ModuleRange::Of(State().library));
    if (!place.empty() && place.back() == L'\n') place.pop_back();
    text->Append(L"\n").Append(place.c_str());
}

void UnguardedFaultFilter::Report(const EXCEPTION_POINTERS& pointers) {
    const EXCEPTION_RECORD& record = *pointers.ExceptionRecord;
    // On the stack: the heap may be what the library damaged.
    wchar_t buffer[1024];
    FixedText text(buffer);
    text.Append(L"在对 Brimlok.dll 的调用之外发生了异常，调试工具无法从中恢复，关闭此框后将退出。\n");
    AppendThreadLine(text);
    text.Append(L"异常：").Append(ExceptionNameText(record.ExceptionCode)).Append(L" ");
    AppendHexCode(text, record.ExceptionCode);
    if (!AppendFaultPlace(text, pointers)) {
        text.Append(L"\n位置：");
        AppendCodeLocation(text, record.ExceptionAddress);
    }
    AppendAccessLine(text, record);
    FilterState& state = State();
    HWND owner = state.window != nullptr && IsWindow(state.window) ? GetLastActivePopup(state.window) : nullptr;
    MessageBoxW(owner, text.Text(), state.caption, MB_OK | MB_ICONEXCLAMATION | (owner == nullptr ? MB_TASKMODAL : 0));
    TerminateProcess(GetCurrentProcess(), record.ExceptionCode);
    // TerminateProcess does not return for the calling process.
    for (;;) Sleep(INFINITE);
}
