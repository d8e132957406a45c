#include "StandInLibrary.h"

#include "TestPaths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// CMake writes forward slashes; LoadLibraryW is only documented for backslashes.
std::wstring WithBackslashes(std::wstring path) {
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

}  // namespace

StandInLibrary::StandInLibrary(const TempFolder& folder, std::optional<std::string> script, const wchar_t* dll)
    : m_logPath(folder.File(L"calls.log")) {
    if (script) {
        std::wstring scriptPath = WriteFileBytes(folder.File(L"script.txt"), *script);
        SetEnvironmentVariableW(standin::kScriptVariable, scriptPath.c_str());
    } else {
        // Deleting the variable keeps a script set by an earlier object in this process from being
        // seen by this load.
        SetEnvironmentVariableW(standin::kScriptVariable, nullptr);
    }
    SetEnvironmentVariableW(standin::kLogVariable, m_logPath.c_str());
    m_module.reset(LoadLibraryW(WithBackslashes(dll ? dll : testpaths::kStandInDll).c_str()));
    if (!m_module) throw std::runtime_error("cannot load the stand-in, error " + std::to_string(GetLastError()));
}

StandInLibrary::~StandInLibrary() {
    // The module is released before the variables are cleared, the reverse of the constructor's
    // order.
    m_module.reset();
    SetEnvironmentVariableW(standin::kScriptVariable, nullptr);
    SetEnvironmentVariableW(standin::kLogVariable, nullptr);
}

FARPROC StandInLibrary::FindOrNull(const char* name) const { return GetProcAddress(m_module.get(), name); }

FARPROC StandInLibrary::FindOrThrow(const char* name) const {
    FARPROC found = FindOrNull(name);
    if (found == nullptr) throw std::runtime_error(std::string("the stand-in does not export ") + name);
    return found;
}

std::vector<std::string> StandInLibrary::LogLines() const {
    // Read in binary mode, so a line ending in CR LF keeps its CR; a log not yet written gives an
    // empty list.
    std::ifstream file{std::filesystem::path(m_logPath), std::ios::binary};
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}
