/*
 * Finds a function name and source line for a code address through one lazily built per-process
 * instance. Find asks dbghelp first, through entry points looked up at run time, and then falls
 * back to the module's COFF symbol table. Both sources keep a per-module cache in a vector, filled
 * on the first question about each module. dbghelp answers only when the constructor found
 * SymSetOptions, SymInitializeW and SymFromAddrW and initialisation succeeded.
 */
#include "SymbolLibrary.h"

#include "ExportTable.h"

#include <dbghelp.h>
#include <stdlib.h>

#include <memory>

#if defined(__GNUC__)
#include <cxxabi.h>
#endif

namespace {

using SymSetOptionsFn = DWORD(WINAPI*)(DWORD);
using SymInitializeWFn = BOOL(WINAPI*)(HANDLE, PCWSTR, BOOL);
using SymCleanupFn = BOOL(WINAPI*)(HANDLE);
using SymLoadModuleExWFn = DWORD64(WINAPI*)(HANDLE, HANDLE, PCWSTR, PCWSTR, DWORD64, DWORD, PMODLOAD_DATA, DWORD);
using SymGetModuleInfoW64Fn = BOOL(WINAPI*)(HANDLE, DWORD64, PIMAGEHLP_MODULEW64);
using SymFromAddrWFn = BOOL(WINAPI*)(HANDLE, DWORD64, PDWORD64, PSYMBOL_INFOW);
using SymGetLineFromAddrW64Fn = BOOL(WINAPI*)(HANDLE, DWORD64, PDWORD, PIMAGEHLP_LINEW64);

// Wide characters of name room that follow SYMBOL_INFOW in FindInDebugInformation's buffer, passed
// on as MaxNameLen.
constexpr std::size_t kNameCapacity = 512;

// A name from a COFF symbol table is the mangled one; from DWARF or a PDB it is already readable.
std::wstring Demangled(const wchar_t* name) {
#if defined(__GNUC__)
    // Only names starting "_Z" are handed to the demangler. Such mangled names are ASCII, so each
    // character narrows as it stands.
    if (name[0] == L'_' && name[1] == L'Z') {
        std::string narrow;
        for (const wchar_t* at = name; *at != L'\0'; ++at) narrow.push_back(static_cast<char>(*at));
        int status = 0;
        std::unique_ptr<char, decltype(&free)> plain(abi::__cxa_demangle(narrow.c_str(), nullptr, nullptr, &status),
                                                     &free);
        if (status == 0 && plain) {
            std::wstring wide;
            // Going through unsigned char maps bytes 0x80 to 0xFF onto U+0080 to U+00FF rather
            // than onto negative values.
            for (const char* at = plain.get(); *at != '\0'; ++at) wide.push_back(static_cast<unsigned char>(*at));
            return wide;
        }
    }
#endif
    return name;
}

}  // namespace

SymbolLibrary& SymbolLibrary::OfProcess() {
    // A function-local static is built on the first call, with thread-safe initialisation, and is
    // destroyed at process exit, when SymCleanup runs.
    static SymbolLibrary library;
    return library;
}

template <class Function>
Function SymbolLibrary::Entry(const char* name) const {
    // GetProcAddress gives an untyped pointer; the declaration above gives the type.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(m_dbghelp.get(), name)));
}

SymbolLibrary::SymbolLibrary() {
    // Only from the system folder: a dbghelp.dll planted beside the program must not run in it.
    m_dbghelp.reset(LoadLibraryExW(L"dbghelp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!m_dbghelp) return;
    auto setOptions = Entry<SymSetOptionsFn>("SymSetOptions");
    auto initialize = Entry<SymInitializeWFn>("SymInitializeW");
    // SymFromAddrW is checked here so that FindInDebugInformation can call it without a null test
    // once m_ready is true.
    if (setOptions == nullptr || initialize == nullptr || Entry<SymFromAddrWFn>("SymFromAddrW") == nullptr) return;
    setOptions(SYMOPT_UNDNAME | SYMOPT_LOAD_LINES | SYMOPT_FAIL_CRITICAL_ERRORS | SYMOPT_NO_PROMPTS);
    m_process = GetCurrentProcess();
    // Not the whole process at once: only the modules asked about are read.
    m_ready = initialize(m_process, nullptr, FALSE) != FALSE;
}

SymbolLibrary::~SymbolLibrary() {
    // SymCleanup is called only after a successful SymInitializeW.
    if (m_ready) {
        if (auto cleanup = Entry<SymCleanupFn>("SymCleanup")) cleanup(m_process);
    }
}

bool SymbolLibrary::LoadModule(HMODULE module) {
    // Failures are cached as well as successes, so a module dbghelp cannot load is not tried
    // again.
    for (const auto& [known, hasSymbols] : m_modules) {
        if (known == module) return hasSymbols;
    }
    bool hasSymbols = false;
    auto loadModule = Entry<SymLoadModuleExWFn>("SymLoadModuleExW");
    auto moduleInfo = Entry<SymGetModuleInfoW64Fn>("SymGetModuleInfoW64");
    wchar_t path[MAX_PATH] = {};
    // The module handle is its load address, so it serves as the base dbghelp is told.
    auto base = reinterpret_cast<DWORD64>(module);
    if (loadModule != nullptr && moduleInfo != nullptr && GetModuleFileNameW(module, path, MAX_PATH) != 0 &&
        loadModule(m_process, nullptr, path, nullptr, base, 0, nullptr, 0) != 0) {
        IMAGEHLP_MODULEW64 info{};
        info.SizeOfStruct = sizeof info;
        // Names from the export table alone are not taken: ExportTable gives those, bounded by function.
        hasSymbols = moduleInfo(m_process, base, &info) != FALSE && info.SymType != SymNone &&
                     info.SymType != SymExport && info.SymType != SymDeferred;
    }
    // The answer is recorded whatever the outcome, including when an entry point or the file name
    // was missing.
    m_modules.emplace_back(module, hasSymbols);
    return hasSymbols;
}

std::optional<SymbolLibrary::Symbol> SymbolLibrary::Find(HMODULE module, const void* address) {
    if (auto symbol = FindInDebugInformation(module, address)) return symbol;
    return FindInSymbolTable(module, address);
}

std::optional<SymbolLibrary::Symbol> SymbolLibrary::FindInSymbolTable(HMODULE module, const void* address) {
    const CoffSymbolTable* table = nullptr;
    for (const auto& [known, symbols] : m_symbolTables) {
        if (known == module) table = &symbols;
    }
    // Each module's table is read once and kept for the life of the process. emplace_back returns
    // the new pair, whose second is the table.
    if (table == nullptr) table = &m_symbolTables.emplace_back(module, CoffSymbolTable::Read(module)).second;
    // The address as an offset from the module base, narrowed to 32 bits to match the table's rva.
    auto rva = static_cast<std::uint32_t>(static_cast<const char*>(address) - reinterpret_cast<const char*>(module));
    auto found = table->Find(rva);
    // A function of hand-written code may have no symbol: the one before it is not its name.
    if (!found || !InSameFunction(reinterpret_cast<const char*>(module) + found->first->rva, address)) {
        return std::nullopt;
    }
    // Each byte of the table's name widens to one wchar_t, as Demangled expects.
    std::wstring wide(found->first->name.begin(), found->first->name.end());
    return Symbol{Demangled(wide.c_str()), found->second, {}, 0};
}

std::optional<SymbolLibrary::Symbol> SymbolLibrary::FindInDebugInformation(HMODULE module, const void* address) {
    if (!m_ready || !LoadModule(module)) return std::nullopt;
    auto fromAddress = Entry<SymFromAddrWFn>("SymFromAddrW");
    // SYMBOL_INFOW ends in the first character of its name; the rest follows it.
    alignas(SYMBOL_INFOW) unsigned char storage[sizeof(SYMBOL_INFOW) + kNameCapacity * sizeof(wchar_t)] = {};
    auto* info = reinterpret_cast<SYMBOL_INFOW*>(storage);
    info->SizeOfStruct = sizeof(SYMBOL_INFOW);
    info->MaxNameLen = kNameCapacity;
    Symbol symbol;
    if (!fromAddress(m_process, reinterpret_cast<DWORD64>(address), &symbol.displacement, info)) return std::nullopt;
    // A match drawn only from the export table is dropped here, as in LoadModule's SymType test.
    if ((info->Flags & SYMFLAG_EXPORT) != 0) return std::nullopt;
    symbol.function = Demangled(info->Name);
    IMAGEHLP_LINEW64 line{};
    line.SizeOfStruct = sizeof line;
    DWORD column = 0;
    auto lineFromAddress = Entry<SymGetLineFromAddrW64Fn>("SymGetLineFromAddrW64");
    if (lineFromAddress != nullptr && lineFromAddress(m_process, reinterpret_cast<DWORD64>(address), &column, &line) &&
        line.FileName) {
        symbol.file = line.FileName;
        symbol.line = line.LineNumber;
    }
    return symbol;
}
