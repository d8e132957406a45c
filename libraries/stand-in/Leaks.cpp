#include "Leaks.h"

#include <windows.h>

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kLeakedBytes = 64 * 1024;

}  // namespace

bool IsLeakKind(std::wstring_view kind) {
    return kind == L"handle" || kind == L"memory" || kind == L"gdi" || kind == L"user";
}

// Each result is dropped on purpose: that is the leak.
void Leak(std::wstring_view kind) {
    if (kind == L"handle") {
        CreateEventW(nullptr, TRUE, FALSE, nullptr);
    } else if (kind == L"memory") {
        // Written to, so the pages are committed and counted.
        if (void* block = HeapAlloc(GetProcessHeap(), 0, kLeakedBytes)) std::memset(block, 0x5A, kLeakedBytes);
    } else if (kind == L"gdi") {
        CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    } else if (kind == L"user") {
        CreateMenu();
    }
}
