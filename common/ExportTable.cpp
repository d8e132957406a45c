/*
 * Names an address inside a loaded module after the nearest named export at or below it, reading
 * the PE headers and export table directly from the mapped image. NtHeaders checks the DOS and NT
 * signatures before anything else is trusted. On x64, PrimaryFunction follows chained unwind
 * entries back to a function's first entry. This lets InSameFunction reject an export that only
 * happens to precede the address. Every read goes through the readable-memory checks, and any
 * failure yields nullopt, nullptr or 0.
 */
#include "ExportTable.h"

#include "ReadableMemory.h"

namespace {

const IMAGE_NT_HEADERS* NtHeaders(HMODULE module) {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    IMAGE_DOS_HEADER dos{};
    if (!ReadChecked(base, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos.e_lfanew);
    if (!IsReadable(nt, sizeof *nt) || nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
    return nt;
}

#if defined(_WIN64)
// The function's first unwind table entry: a function split into parts chains
// the later parts' entries back to it.
const RUNTIME_FUNCTION* PrimaryFunction(DWORD64 address) {
    DWORD64 imageBase = 0;
    const RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(address, &imageBase, nullptr);
    constexpr unsigned kChained = 4;
    // The depth limit ends a chain that loops or runs too long.
    for (int depth = 0; function != nullptr && depth < 8; ++depth) {
        const auto* info = reinterpret_cast<const unsigned char*>(imageBase + function->UnwindData);
        unsigned char header[4] = {};
        if (!ReadChecked(info, header, sizeof header)) return nullptr;
        // The flags sit above the three version bits; the chained-info flag marks an entry that
        // continues another function.
        if (((header[0] >> 3) & kChained) == 0) return function;
        // The chained entry follows the unwind codes, which are padded to an even count.
        const auto* chained = reinterpret_cast<const RUNTIME_FUNCTION*>(info + 4 + ((header[2] + 1u) & ~1u) * 2);
        RUNTIME_FUNCTION copy{};
        if (!ReadChecked(chained, &copy, sizeof copy)) return nullptr;
        // Looks up the entry the chain points back to and repeats the test on it.
        function = RtlLookupFunctionEntry(imageBase + copy.BeginAddress, &imageBase, nullptr);
    }
    return function;
}
#endif

}  // namespace

bool InSameFunction(const void* start, const void* address) {
#if defined(_WIN64)
    // Compares the first entries, so two parts of one split function match. Two addresses that
    // both have no entry compare equal too.
    return PrimaryFunction(reinterpret_cast<DWORD64>(start)) == PrimaryFunction(reinterpret_cast<DWORD64>(address));
#else
    (void)start;
    (void)address;
    return true;
#endif
}

std::uintptr_t ModuleImageSize(HMODULE module) {
    const IMAGE_NT_HEADERS* nt = NtHeaders(module);
    return nt != nullptr ? nt->OptionalHeader.SizeOfImage : 0;
}

std::optional<NearestExport> FindNearestExport(HMODULE module, const void* address) {
    const IMAGE_NT_HEADERS* nt = NtHeaders(module);
    // A module whose data directory stops before the export slot has no exports to search.
    if (nt == nullptr || nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT) return std::nullopt;
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    if (directory.VirtualAddress == 0 || !IsReadable(exports, sizeof *exports)) return std::nullopt;
    const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    // All three arrays are checked in full before the loop indexes them.
    if (!IsReadable(functions, exports->NumberOfFunctions * sizeof(DWORD)) ||
        !IsReadable(names, exports->NumberOfNames * sizeof(DWORD)) ||
        !IsReadable(ordinals, exports->NumberOfNames * sizeof(WORD))) {
        return std::nullopt;
    }
    const std::uintptr_t target = static_cast<const unsigned char*>(address) - base;
    DWORD best = 0;
    DWORD bestName = 0;
    for (DWORD index = 0; index < exports->NumberOfNames; ++index) {
        // An ordinal past the function array is skipped rather than read.
        if (ordinals[index] >= exports->NumberOfFunctions) continue;
        DWORD rva = functions[ordinals[index]];
        // A forwarder's address points at its text inside the export directory, not at code.
        bool forwarder = rva >= directory.VirtualAddress && rva < directory.VirtualAddress + directory.Size;
        // Keeps the highest code rva not above target. For example, with A at 0x1000, B at 0x1200
        // and target 0x1210, B wins with offset 0x10. Because of the strict comparison, the first
        // name listed keeps a shared rva.
        if (!forwarder && rva <= target && rva > best) {
            best = rva;
            bestName = names[index];
        }
    }
    // bestName stays 0 when no export lies at or below the address.
    if (bestName == 0 || !InSameFunction(base + best, address)) {
        return std::nullopt;
    }
    char name[256] = {};
    // An unreadable or empty name gives no result.
    if (ReadTextChecked(reinterpret_cast<const char*>(base + bestName), name, sizeof name) == 0) return std::nullopt;
    return NearestExport{name, target - best};
}
