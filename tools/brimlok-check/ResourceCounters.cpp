#include "ResourceCounters.h"

#include "common/ProcAddress.h"

#include <windows.h>
#include <psapi.h>

#include <cstring>
#include <vector>

namespace {

// The system's handle list (class 64, SystemExtendedHandleInformation): one
// entry per handle of every process.
struct HandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG access;
    USHORT backTrace;
    USHORT typeIndex;
    ULONG attributes;
    ULONG reserved;
};
constexpr ULONG kExtendedHandleInformation = 64;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
using QuerySystemInformation = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);

// Wine's GetProcessHandleCount succeeds and says 0; its handle list is right.
std::optional<std::int64_t> HandlesFromSystemList() {
    FARPROC found = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation");
    if (found == nullptr) return std::nullopt;
    auto query = AsFunction<QuerySystemInformation>(found);
    std::vector<unsigned char> storage(256 * 1024);
    for (;;) {
        ULONG needed = 0;
        LONG status = query(kExtendedHandleInformation, storage.data(), static_cast<ULONG>(storage.size()), &needed);
        if (status == kInfoLengthMismatch && storage.size() < (64u << 20)) {
            storage.resize(storage.size() * 2);
            continue;
        }
        if (status != 0) return std::nullopt;
        break;
    }
    ULONG_PTR count = 0;
    std::memcpy(&count, storage.data(), sizeof count);
    const auto* entries = reinterpret_cast<const HandleEntry*>(storage.data() + 2 * sizeof(ULONG_PTR));
    std::int64_t ours = 0;
    for (ULONG_PTR index = 0; index < count; ++index) ours += entries[index].processId == GetCurrentProcessId();
    return ours;
}

std::optional<std::int64_t> Handles() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
    return HandlesFromSystemList();
}

// Wine leaves PrivateUsage at 0 and counts the private commit as PagefileUsage,
// which is the same figure on Windows.
std::optional<std::int64_t> PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters)) {
        return std::nullopt;
    }
    SIZE_T bytes = counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
    if (bytes == 0) return std::nullopt;
    return static_cast<std::int64_t>(bytes);
}

// Wine has no GetGuiResources (error 120), but its handle tables take a
// handle's low 16 bits for one of any generation, so the live objects can be
// counted by trying every value: GDI objects are the process's own; of USER
// objects, the windows of this process and every menu (a menu does not say
// whose it is: another program's menus count too, which only blurs a leak).
std::int64_t GdiObjectsByTrying() {
    std::int64_t count = 0;
    for (ULONG_PTR value = 0x10; value < 0x10000; ++value) {
        count += GetObjectType(reinterpret_cast<HGDIOBJ>(value)) != 0;
    }
    return count;
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++*reinterpret_cast<std::int64_t*>(count);
    return TRUE;
}

// Windows by enumeration (trying every value with IsWindow asks the server each time: most of a second).
BOOL CALLBACK CountOwnWindow(HWND window, LPARAM count) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != GetCurrentProcessId()) return TRUE;
    ++*reinterpret_cast<std::int64_t*>(count);
    EnumChildWindows(window, &CountChild, count);
    return TRUE;
}

std::int64_t UserObjectsByTrying() {
    std::int64_t count = 0;
    EnumWindows(&CountOwnWindow, reinterpret_cast<LPARAM>(&count));
    // Wine's USER handles are 0x20 and up in steps of two.
    for (ULONG_PTR value = 0x20; value < 0x10000; value += 2) {
        count += IsMenu(reinterpret_cast<HMENU>(value)) != FALSE;
    }
    return count;
}

std::optional<std::int64_t> GuiObjects(DWORD which) {
    SetLastError(ERROR_SUCCESS);
    DWORD count = GetGuiResources(GetCurrentProcess(), which);
    if (count != 0 || GetLastError() == ERROR_SUCCESS) return count;
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return std::nullopt;
    return which == GR_GDIOBJECTS ? GdiObjectsByTrying() : UserObjectsByTrying();
}

}  // namespace

CounterValues ReadCounters() {
    return {Handles(), PrivateBytes(), GuiObjects(GR_GDIOBJECTS), GuiObjects(GR_USEROBJECTS)};
}
