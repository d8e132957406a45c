/*
 * Reads a module's file from disk and parses only its headers and import names. Read loads at most
 * kMaxFileBytes, then ReadHeaders records machine, DLL flag and kind as each header checks out,
 * stopping at the first one that does not. ReadImports maps image addresses to file offsets
 * through the section table to collect the names of imported modules.
 */
#include "PeFile.h"

#include "Files.h"

#include <cstddef>
#include <cstring>

namespace {

// Larger than any library this is used on; the reader never needs more.
constexpr std::size_t kMaxFileBytes = std::size_t{512} << 20;
// A damaged table must not keep the reader going for ever.
constexpr std::size_t kMaxImports = 4096;

template <class Header>
bool ReadStruct(const std::string& bytes, std::size_t offset, Header& into) {
    // Checks the offset first, so the size subtraction cannot wrap.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(Header)) return false;
    std::memcpy(&into, bytes.data() + offset, sizeof(Header));
    return true;
}

// The file offset of an address relative to the image, through the section that holds it.
bool FileOffset(const std::string& bytes, std::size_t sections, std::size_t count, DWORD rva, std::size_t& offset) {
    for (std::size_t index = 0; index < count; ++index) {
        IMAGE_SECTION_HEADER section{};
        if (!ReadStruct(bytes, sections + index * sizeof section, section)) return false;
        DWORD size =
            section.SizeOfRawData > section.Misc.VirtualSize ? section.SizeOfRawData : section.Misc.VirtualSize;
        if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size) {
            offset = section.PointerToRawData + (rva - section.VirtualAddress);
            return offset < bytes.size();
        }
    }
    return false;
}

}  // namespace

PeFile PeFile::Read(const std::wstring& path) {
    PeFile file;
    std::optional<std::string> bytes = ReadFileBytes(path, kMaxFileBytes, file.readError);
    // A failed read leaves kind untouched, with readError set by ReadFileBytes.
    if (!bytes) return file;
    file.kind = Kind::NoMzHeader;
    file.ReadHeaders(*bytes);
    return file;
}

// The machine this code was compiled for, to compare with the file's machine field.
WORD PeFile::ThisMachine() {
#if defined(__x86_64__) || defined(_M_X64)
    return IMAGE_FILE_MACHINE_AMD64;
#elif defined(__aarch64__) || defined(_M_ARM64)
    return IMAGE_FILE_MACHINE_ARM64;
#else
    return IMAGE_FILE_MACHINE_I386;
#endif
}

void PeFile::ReadHeaders(const std::string& bytes) {
    IMAGE_DOS_HEADER dos{};
    if (!ReadStruct(bytes, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return;
    kind = Kind::NoPeHeader;
    DWORD signature = 0;
    IMAGE_FILE_HEADER header{};
    // A zero or negative offset is rejected before use, since its conversion to size_t would wrap.
    auto nt = static_cast<std::size_t>(dos.e_lfanew);
    if (dos.e_lfanew <= 0 || !ReadStruct(bytes, nt, signature) || signature != IMAGE_NT_SIGNATURE ||
        !ReadStruct(bytes, nt + sizeof signature, header)) {
        return;
    }
    kind = Kind::Module;
    machine = header.Machine;
    isDll = (header.Characteristics & IMAGE_FILE_DLL) != 0;
    // Both optional header forms begin with the magic; the import directory sits at a different place in each.
    std::size_t optional = nt + sizeof signature + sizeof header;
    std::size_t sections = optional + header.SizeOfOptionalHeader;
    WORD magic = 0;
    if (!ReadStruct(bytes, optional, magic)) return;
    IMAGE_DATA_DIRECTORY directory{};
    // An optional header with an unknown magic leaves the directory zero, so no imports are read.
    if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        IMAGE_OPTIONAL_HEADER64 optional64{};
        // The directory array must reach the import entry, or there is no import table.
        if (!ReadStruct(bytes, optional, optional64) || optional64.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT)
            return;
        directory = optional64.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    } else if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        IMAGE_OPTIONAL_HEADER32 optional32{};
        if (!ReadStruct(bytes, optional, optional32) || optional32.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT)
            return;
        directory = optional32.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    }
    if (directory.VirtualAddress != 0) ReadImports(bytes, sections, header.NumberOfSections, directory.VirtualAddress);
}

void PeFile::ReadImports(const std::string& bytes, std::size_t sections, std::size_t sectionCount, DWORD tableRva) {
    std::size_t table = 0;
    if (!FileOffset(bytes, sections, sectionCount, tableRva, table)) return;
    // Descriptors run until one has a zero Name. A damaged table is cut at kMaxImports, and names
    // already read are kept when a later one fails.
    for (std::size_t index = 0; index < kMaxImports; ++index) {
        IMAGE_IMPORT_DESCRIPTOR descriptor{};
        if (!ReadStruct(bytes, table + index * sizeof descriptor, descriptor) || descriptor.Name == 0) return;
        std::size_t name = 0;
        if (!FileOffset(bytes, sections, sectionCount, descriptor.Name, name)) return;
        // A name with no terminating NUL before the file's end stops the listing.
        std::size_t end = bytes.find('\0', name);
        if (end == std::string::npos) return;
        imports.push_back(bytes.substr(name, end - name));
    }
}
