/*
 * Finds function names for a loaded module by reading the COFF symbol table from the module's file
 * on disk, not from memory. Read locates the file, checks the DOS and PE file headers, and walks
 * the 18-byte symbol records. It keeps only external or static function symbols that lie in a real
 * section, turns each into an rva, and sorts the list. Find then answers address lookups by binary
 * search over that sorted list, so it needs no other state.
 */
#include "CoffSymbolTable.h"

#include "Files.h"

#include <algorithm>
#include <cstring>

namespace {

// Files larger than this are not read, and the table stays empty.
constexpr std::size_t kMaxFileBytes = 256u << 20;
constexpr std::size_t kSymbolBytes = 18;  // IMAGE_SYMBOL, packed
constexpr WORD kFunctionType = 0x20;

template <class Value>
bool ReadAt(const std::string& file, std::size_t offset, Value& value) {
    // Written as a subtraction so that offset plus the value's size cannot wrap around.
    if (offset > file.size() || file.size() - offset < sizeof value) return false;
    std::memcpy(&value, file.data() + offset, sizeof value);
    return true;
}

// A symbol's name: in place when it fits in eight bytes, else in the string table after the symbols.
std::string SymbolName(const std::string& file, std::size_t symbol, std::size_t strings) {
    const char* shortName = file.data() + symbol;
    DWORD zeroes = 0;
    DWORD offset = 0;
    ReadAt(file, symbol, zeroes);
    ReadAt(file, symbol + 4, offset);
    // A nonzero first word means the name is stored inline; a name of exactly eight bytes has no
    // terminator, so strnlen stops at eight.
    if (zeroes != 0) return std::string(shortName, strnlen(shortName, 8));
    // Otherwise the second word is an offset from the string table's start.
    std::size_t at = strings + offset;
    if (at >= file.size()) return {};
    return std::string(file.data() + at, strnlen(file.data() + at, file.size() - at));
}

}  // namespace

CoffSymbolTable CoffSymbolTable::Read(HMODULE module) {
    CoffSymbolTable table;
    wchar_t path[MAX_PATH] = {};
    if (GetModuleFileNameW(module, path, MAX_PATH) == 0) return table;
    DWORD error = 0;
    std::optional<std::string> file = ReadFileBytes(path, kMaxFileBytes, error);
    IMAGE_DOS_HEADER dos{};
    IMAGE_FILE_HEADER header{};
    if (!file || !ReadAt(*file, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
        !ReadAt(*file, dos.e_lfanew + sizeof(DWORD), header) || header.PointerToSymbolTable == 0) {
        return table;
    }
    // The section headers follow the PE signature, the file header and the optional header. For
    // example, with e_lfanew 0x80 and a 240-byte optional header they begin at 128 + 4 + 20 + 240
    // = 392.
    std::size_t sections = dos.e_lfanew + sizeof(DWORD) + sizeof header + header.SizeOfOptionalHeader;
    std::size_t symbols = header.PointerToSymbolTable;
    std::size_t strings = symbols + std::size_t{header.NumberOfSymbols} * kSymbolBytes;
    // This check also keeps every symbol record read in the loop inside the file.
    if (strings > file->size()) return table;
    for (std::size_t index = 0; index < header.NumberOfSymbols; ++index) {
        std::size_t symbol = symbols + index * kSymbolBytes;
        DWORD value = 0;
        SHORT section = 0;
        WORD type = 0;
        BYTE storage = 0;
        BYTE auxiliary = 0;
        ReadAt(*file, symbol + 8, value);
        ReadAt(*file, symbol + 12, section);
        ReadAt(*file, symbol + 14, type);
        ReadAt(*file, symbol + 16, storage);
        ReadAt(*file, symbol + 17, auxiliary);
        IMAGE_SECTION_HEADER owner{};
        bool function =
            type == kFunctionType && (storage == IMAGE_SYM_CLASS_EXTERNAL || storage == IMAGE_SYM_CLASS_STATIC);
        // Section numbers count from 1; zero and negative numbers mark symbols outside any
        // section, so they are skipped.
        if (function && section > 0 && section <= header.NumberOfSections &&
            ReadAt(*file, sections + (section - 1) * sizeof owner, owner)) {
            // The value is an offset inside the section. For example, a section at 0x1000 with
            // value 0x20 gives rva 0x1020.
            table.m_functions.push_back({owner.VirtualAddress + value, SymbolName(*file, symbol, strings)});
        }
        // Auxiliary records follow their symbol and are not symbols themselves. With one such
        // record, index 5 jumps to 7.
        index += auxiliary;
    }
    std::sort(table.m_functions.begin(), table.m_functions.end(),
              [](const Function& left, const Function& right) { return left.rva < right.rva; });
    return table;
}

std::optional<std::pair<const CoffSymbolTable::Function*, std::uint32_t>> CoffSymbolTable::Find(
    std::uint32_t rva) const {
    // upper_bound finds the first function that starts past rva, so the one before it starts at or
    // below rva. For example, with starts at 0x1000 and 0x1040, rva 0x1050 gives the function at
    // 0x1040 and offset 0x10.
    auto after = std::upper_bound(m_functions.begin(), m_functions.end(), rva,
                                  [](std::uint32_t wanted, const Function& function) { return wanted < function.rva; });
    // An rva below the first function has no owner.
    if (after == m_functions.begin()) return std::nullopt;
    const Function& function = *(after - 1);
    return std::make_pair(&function, rva - function.rva);
}
