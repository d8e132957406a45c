// Names and source lines of code addresses from a module's own information:
// its debug information through the system's symbol library (dbghelp: DWARF
// 2 to 4 under Wine, PDB files on Windows), else its COFF symbol table (names
// only). dbghelp is loaded with LoadLibrary on the first question, once per
// process, so a program that never reports a fault never loads it; when it is
// missing or fails, only the symbol table answers.
#pragma once

#include "CoffSymbolTable.h"
#include "UniqueHandle.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SymbolLibrary {
public:
    struct Symbol {
        std::wstring function;  // demangled, "faultlib::Crash" or "faultlib::Crash(int*)"
        std::uint64_t displacement = 0;
        std::wstring file;  // empty when the module has no line for the address
        DWORD line = 0;
    };

    // The process's one instance; the first call loads dbghelp. Like dbghelp
    // itself, it is for one thread at a time.
    static SymbolLibrary& OfProcess();

    // The function and line holding address inside module, from debug
    // information (dbghelp) or else the module's COFF symbol table (a name
    // only); never from the export table alone (see ExportTable, which keeps
    // such names within their function).
    std::optional<Symbol> Find(HMODULE module, const void* address);

    // Whether dbghelp was loaded and set up.
    bool Available() const { return m_ready; }

    SymbolLibrary(const SymbolLibrary&) = delete;
    SymbolLibrary& operator=(const SymbolLibrary&) = delete;

private:
    SymbolLibrary();
    ~SymbolLibrary();
    bool LoadModule(HMODULE module);
    std::optional<Symbol> FindInDebugInformation(HMODULE module, const void* address);
    std::optional<Symbol> FindInSymbolTable(HMODULE module, const void* address);
    template <class Function>
    Function Entry(const char* name) const;

    UniqueModule m_dbghelp;
    HANDLE m_process = nullptr;
    bool m_ready = false;
    // Modules whose symbols dbghelp has, and whether they carry more than exports.
    std::vector<std::pair<HMODULE, bool>> m_modules;
    std::vector<std::pair<HMODULE, CoffSymbolTable>> m_symbolTables;
};
