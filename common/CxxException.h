// A C++ exception that left a library: its type and, for a std::exception,
// its what() text, for both forms a Windows library may throw: g++'s
// (code 0x20474343, the object on the heap of the library's runtime) and
// MSVC's (code 0xE06D7363, the object on the stack of the thrower, which the
// caller reuses as soon as it goes on).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

enum class CxxForm : unsigned char { None, Gcc, Msvc };

// What can be read of the exception in the handler, without heap, locks or
// library code. Plain data: it lives inside the caller's fault record.
struct CxxExceptionSnapshot {
    CxxForm form = CxxForm::None;
    // The type has std::exception among its bases (or is it).
    bool isStdException = false;
    // whatText holds the text: MSVC's at once, g++'s once ReadCxxWhat ran.
    bool hasWhat = false;
    // The type as the binary names it: g++ mangled ("St13runtime_error"),
    // MSVC decorated (".?AVruntime_error@std@@"); cut to fit, terminated.
    char typeName[128] = {};
    // g++ only: the std::exception part of the thrown object, for ReadCxxWhat.
    const void* stdException = nullptr;
    static constexpr std::size_t kWhatCapacity = 256;
    char whatText[kWhatCapacity] = {};
};

// In the exception handler: fills snapshot from the record of a C++ throw of
// either form; leaves it at CxxForm::None for any other exception or when
// what the record points at cannot be read. Every read is checked first; no
// heap, no locks, no library code.
void SnapshotCxxException(const EXCEPTION_RECORD& record, CxxExceptionSnapshot& snapshot) noexcept;

// After recovery, for a g++ std::exception: calls its what(), which is the
// library's code, and copies the text into the snapshot (hasWhat then true).
// It MAY FAULT or throw, like any call into the library: run it inside a
// guarded call of your own. Writes nothing but the snapshot, takes no heap.
// Does nothing for other exceptions or when the text is already there.
void ReadCxxWhat(CxxExceptionSnapshot& snapshot);

// After recovery: the type in source form ("std::runtime_error"); the name
// as the binary has it when it cannot be turned; empty for no C++ exception.
// Uses the heap (the demangler's and the result's).
std::wstring CxxTypeText(const CxxExceptionSnapshot& snapshot);
// The what() text, at most 200 characters ("…" when cut), UTF-8 or else the
// ANSI code page, every control character a space; empty when there is none.
std::wstring CxxWhatText(const CxxExceptionSnapshot& snapshot);
