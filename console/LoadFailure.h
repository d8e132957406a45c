// Why Brimlok.dll did not load, in a library developer's terms: the console's
// one line for every load failure first, then the system's reason and code,
// then what it means (the other architecture, no DLL at all, a dependent DLL
// that is missing, DllMain refusing).
#pragma once

#include "common/PeFile.h"

#include <windows.h>

#include <string>

class LoadFailure {
public:
    // The error the loader left; 0 when the file loaded but was refused (a program).
    LoadFailure(const wchar_t* libraryName, DWORD error);

    // The box's text. Only the first line when the file is in neither folder
    // the console loads from: then there is nothing more to say about it.
    std::wstring Text() const;

    // A program loads like a DLL, but its start-up code never runs, so it is
    // nothing to call: freed, and null returned with the last error 0.
    static HMODULE RefuseProgram(HMODULE module);

private:
    std::wstring SystemLine() const;
    std::wstring MeaningLines(const std::wstring& path) const;
    std::wstring HeaderLine(const PeFile& file) const;
    std::wstring MissingDependencyLines(const PeFile& file) const;

    std::wstring m_name;
    DWORD m_error;
};
