// What a Windows module file says about itself before anything loads it: is it
// one at all, for which machine, a DLL or a program, and which DLLs it imports.
// Read from the file, so a module the loader refuses can still be looked at.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class PeFile {
public:
    enum class Kind {
        Unreadable,  // the file cannot be opened or read: readError says why
        NoMzHeader,  // not a Windows module at all
        NoPeHeader,  // an MZ header, but no PE header behind it (an old DOS program, or damaged)
        Module,
    };

    static PeFile Read(const std::wstring& path);
    // The machine this program itself runs as, in the header's terms.
    static WORD ThisMachine();

    Kind kind = Kind::Unreadable;
    DWORD readError = 0;
    WORD machine = 0;
    bool isDll = false;
    // The DLL names of the import table, as written there; empty when the table cannot be read.
    std::vector<std::string> imports;

private:
    void ReadHeaders(const std::string& bytes);
    void ReadImports(const std::string& bytes, std::size_t sections, std::size_t sectionCount, DWORD tableRva);
};
