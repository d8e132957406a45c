/*
 * Loads one of the fault library's two builds by the paths the build defines, and runs its exports
 * under a FaultCatcher. SourceLine finds where a mark sits in the library's source, so tests can
 * compute the expected line numbers.
 */
#include "FaultLibrary.h"

#include "FaultCatcher.h"

#include <fstream>

// A failed load leaves the module null; the tests check Module() before calling anything.
FaultLibrary::FaultLibrary(Build build)
    : m_module(LoadLibraryW(build == Build::Lines ? FAULT_LIBRARY_LINES : FAULT_LIBRARY_STRIPPED)), m_build(build) {}

std::wstring FaultLibrary::FileName() const {
    return m_build == Build::Lines ? L"FaultLibraryLines.dll" : L"FaultLibraryStripped.dll";
}

int (*FaultLibrary::Export(const char* name) const)() {
    // GetProcAddress gives an untyped pointer; every export of the fault library is int().
    return reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(m_module.get(), name)));
}

bool FaultLibrary::Fault(const char* entryPoint, FaultRecord& fault) const {
    int (*call)() = Export(entryPoint);
    FaultCatcher catcher;
    // A missing export returns false without running anything.
    return call != nullptr && catcher.Run(call, fault);
}

unsigned FaultLibrary::SourceLine(const std::string& mark) {
    std::ifstream source(FAULT_LIBRARY_SOURCE);
    std::string line;
    const std::string wanted = "// fault-line: " + mark;
    for (unsigned number = 1; std::getline(source, line); ++number) {
        std::size_t at = line.find(wanted);
        // The mark must end the line, so "access" does not match a line ending in "access-call".
        if (at != std::string::npos && at + wanted.size() == line.size()) return number;
    }
    return 0;
}
