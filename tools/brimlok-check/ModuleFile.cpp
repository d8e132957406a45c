/*
 * Decides whether the path named on the command line can be loaded as a library. Problem first
 * checks that something exists there and is not a folder. HeaderProblem then reads the headers
 * through PeFile and compares the machine type and DLL flag with what this process can load. Each
 * answer is a short phrase, and empty means there is no problem.
 */
#include "ModuleFile.h"

#include "common/PeFile.h"
#include "common/SystemError.h"

#include <windows.h>

#include <utility>

namespace {

std::wstring MachineName(WORD machine) {
    switch (machine) {
        case IMAGE_FILE_MACHINE_AMD64:
            return L"x64 (64-bit)";
        case IMAGE_FILE_MACHINE_I386:
            return L"x86 (32-bit)";
        case IMAGE_FILE_MACHINE_ARM64:
            return L"ARM64";
        default:
            // Any other machine type is shown as its numeric value in decimal.
            return L"machine type " + std::to_wstring(machine);
    }
}

// What the file's headers say against what the checker can load.
std::wstring HeaderProblem(const PeFile& file) {
    switch (file.kind) {
        case PeFile::Kind::Unreadable:
            return L"cannot be read: " + SystemError::TextFor(file.readError);
        case PeFile::Kind::NoMzHeader:
            return L"is not a Windows module (no MZ header)";
        case PeFile::Kind::NoPeHeader:
            return L"is not a Windows module (no PE header)";
        case PeFile::Kind::Module:
            break;
    }
    // Compared with the checker's own machine, because a library built for another architecture
    // cannot be loaded into this process.
    if (file.machine != PeFile::ThisMachine()) {
        return L"is built for " + MachineName(file.machine) + L"; this checker loads only " +
               MachineName(PeFile::ThisMachine()) + L" libraries";
    }
    if (!file.isDll) return L"is a program, not a DLL";
    return {};
}

}  // namespace

ModuleFile::ModuleFile(std::wstring path) : m_path(std::move(path)) {}

std::wstring ModuleFile::Problem() const {
    DWORD attributes = GetFileAttributesW(m_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        // A missing file, a missing folder or a malformed name all read as no such file; any other
        // error keeps its system text.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) {
            return L"no such file";
        }
        return L"cannot be read: " + SystemError::TextFor(error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return L"is a folder, not a DLL";
    return HeaderProblem(PeFile::Read(m_path));
}
