// Reads of memory that may not be there: a library's fault can leave wild
// pointers in registers, on its stack and in its exception objects, and a
// report must not fault on them. Safe inside an exception handler: no heap,
// no locks, only VirtualQuery.
#pragma once

#include <cstddef>
#include <cstdint>

// True when every byte of [address, address + size) lies in committed memory
// that may be read and is not a guard page (reading one would raise again).
bool IsReadable(const void* address, std::size_t size) noexcept;

// Copies size bytes into out when they are readable; false, out untouched, when not.
bool ReadChecked(const void* address, void* out, std::size_t size) noexcept;

// Copies a text of at most capacity - 1 bytes, up to its terminator, into
// out and terminates it; stops early at the first byte that cannot be read.
// The number of bytes copied.
std::size_t ReadTextChecked(const char* address, char* out, std::size_t capacity) noexcept;

// A pointer-sized value read with ReadChecked; 0 when it cannot be read.
std::uintptr_t ReadPointer(const void* address) noexcept;
