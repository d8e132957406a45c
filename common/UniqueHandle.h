// Move-only owners for the Win32 handles the program and its tests hold.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

// Makes unique_ptr store the handle value itself rather than a pointer. unique_ptr calls Release
// only when that value is not null.
template <class Handle, auto Release>
struct HandleDeleter {
    using pointer = Handle;
    void operator()(Handle handle) const { Release(handle); }
};

// The element type is what Handle points to, so that unique_ptr's pointer type matches Handle when
// the deleter's pointer is used.
template <class Handle, auto Release>
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleDeleter<Handle, Release>>;

using UniqueModule = UniqueHandle<HMODULE, &FreeLibrary>;
using UniqueKernelHandle = UniqueHandle<HANDLE, &CloseHandle>;
using UniqueGlobal = UniqueHandle<HGLOBAL, &GlobalFree>;
using UniqueIcon = UniqueHandle<HICON, &DestroyIcon>;
using UniqueWindow = UniqueHandle<HWND, &DestroyWindow>;
