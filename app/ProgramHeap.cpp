// Every allocation of the console's own code (its texts, the framework's) comes
// from a heap of its own, not from the C runtime's heap it shares with the
// library: a library that writes past its heap blocks damages only the heaps
// it uses, and the console can still build the box that says so.
#include <windows.h>

#include <cstddef>
#include <new>

namespace {

HANDLE ProgramHeap() {
    // Made by the first allocation, during start-up, on the only thread that allocates.
    static HANDLE heap = nullptr;
    if (heap == nullptr) heap = HeapCreate(0, 0, 0);
    return heap;
}

void* Allocate(std::size_t size) noexcept { return HeapAlloc(ProgramHeap(), 0, size == 0 ? 1 : size); }

void Release(void* block) noexcept {
    if (block != nullptr) HeapFree(ProgramHeap(), 0, block);
}

void* AllocateOrThrow(std::size_t size) {
    void* block = Allocate(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
