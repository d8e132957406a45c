// The stand-in loaded into the test process with its environment set: the
// script (if any) written to a file, the log in the same folder. Unloading it
// ends its state, so every object starts from a script read anew.
#pragma once

#include "TestFiles.h"
#include "common/ProcAddress.h"
#include "common/TempFolder.h"
#include "common/UniqueHandle.h"
#include "libraries/stand-in/Protocol.h"
#include "library/Brimlok.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// The entry point's type from its declaration, its name from the same token.
#define STAND_IN_ENTRY(library, function) (library).Find<decltype(&function)>(#function)

class StandInLibrary {
public:
    // No script: the script variable stays unset. A dll other than the stand-in's own may be named.
    StandInLibrary(const TempFolder& folder, std::optional<std::string> script, const wchar_t* dll = nullptr);
    ~StandInLibrary();
    StandInLibrary(const StandInLibrary&) = delete;
    StandInLibrary& operator=(const StandInLibrary&) = delete;

    // Throws when the library does not export the name: the test then fails there.
    template <class Function>
    Function Find(const char* name) const {
        return AsFunction<Function>(FindOrThrow(name));
    }
    FARPROC FindOrNull(const char* name) const;
    std::vector<std::string> LogLines() const;

private:
    FARPROC FindOrThrow(const char* name) const;

    std::wstring m_logPath;
    UniqueModule m_module;
};
