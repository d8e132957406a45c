// The tests' own fault library (fault-library/FaultLibrary.cpp), loaded in
// one of its two builds, and the source lines its faults lie on.
#pragma once

#include "common/FaultRecord.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <string>

class FaultLibrary {
public:
    enum class Build { Lines, Stripped };

    explicit FaultLibrary(Build build);

    HMODULE Module() const { return m_module.get(); }
    // "FaultLibraryLines.dll", as CodeLocation names the module.
    std::wstring FileName() const;
    // The export by name; null when there is none.
    int (*Export(const char* name) const)();
    // Calls the export under a FaultCatcher; true when it faulted, fault then holding the capture.
    bool Fault(const char* entryPoint, FaultRecord& fault) const;

    // The line of the source that carries "// fault-line: <mark>"; 0 when none does.
    static unsigned SourceLine(const std::string& mark);

private:
    UniqueModule m_module;
    Build m_build;
};
