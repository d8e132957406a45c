// A captured fault in the words of a report, after recovery: where it
// happened in the library's own terms, the library's frames below it, and a
// C++ exception's type and text. Uses the heap, reads the module's file for
// its symbol table and, on the first report of the process, loads the
// system's symbol library (see SymbolLibrary); for one thread at a time.
#pragma once

#include "FaultRecord.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The module a report speaks for, by its address range.
struct ModuleRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;

    // The loaded module's image; empty when its header cannot be read.
    static ModuleRange Of(HMODULE module);
    bool Contains(const void* address) const {
        auto at = reinterpret_cast<std::uintptr_t>(address);
        return at >= begin && at < end;
    }
};

struct FaultPlace {
    // The faulting frame: for a software exception (RaiseException, a C++
    // throw, the heap's own report of damage) the library's call of the
    // system's raise or of the throw, not the raise itself.
    std::wstring place;
    // The frames below it, innermost first, at most 8, down to the last one
    // inside the library (its entry point, when the walk got that far).
    std::vector<std::wstring> frames;
};

// One code address, named as well as can be: "function+0x1C (file.cpp:42)"
// from the module's debug information or its COFF symbol table (demangled;
// the line only where it has line tables), else "Export+0x2B" by the module's export table, else
// "module.dll+0x1A2B" (CodeLocation). A return address (returnAddress true)
// is given its call's line.
std::wstring CodePlaceName(const void* address, bool returnAddress);

// Which frames of the walk a report shows: leading frames outside the
// library are skipped, and then, inside it, the throw machinery a g++
// library links in statically (__cxa_throw, _Unwind_RaiseException, the
// std::__throw_ helpers: known by name only where the module has symbols).
// The library's frames are named by CodePlaceName, the others as
// "module+0xN". A walk that never enters the library shows its first frame
// (the exception's address when there is none) and those below it.
FaultPlace NameFaultPlace(const FaultRecord& fault, const ModuleRange& library);

// The block a fault box shows below the exception's name:
//   位置：<place>
//   调用栈：
//       <frame>            (one a line, when there are frames below)
//   C++ 异常：<type>，what()：“<text>”   (for a C++ exception)
// Lines end in '\n'. Call ReadCxxWhat first (guarded) for a g++ exception's text.
std::wstring FaultPlaceText(const FaultRecord& fault, const ModuleRange& library);
