// The COFF symbol table a mingw-built module keeps in its file unless it was
// stripped: a name for every function, static ones included, even without
// debug information. dbghelp does not read it, so the names of the runtime a
// library links in statically (its throw machinery) come from here.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CoffSymbolTable {
public:
    struct Function {
        std::uint32_t rva = 0;
        std::string name;  // as the linker has it: mangled for C++
    };

    // The loaded module's table, read from its file; empty when it has none.
    static CoffSymbolTable Read(HMODULE module);

    // The function at or below rva, and how far rva lies past its start.
    std::optional<std::pair<const Function*, std::uint32_t>> Find(std::uint32_t rva) const;

private:
    std::vector<Function> m_functions;  // by rva
};
