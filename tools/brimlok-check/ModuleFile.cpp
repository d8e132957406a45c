#include "ModuleFile.h"

#include "common/SystemError.h"
#include "common/UniqueHandle.h"

#include <cstdint>

namespace {

#if defined(__x86_64__) || defined(_M_X64)
constexpr WORD kThisMachine = IMAGE_FILE_MACHINE_AMD64;
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr WORD kThisMachine = IMAGE_FILE_MACHINE_ARM64;
#else
constexpr WORD kThisMachine = IMAGE_FILE_MACHINE_I386;
#endif

std::wstring MachineName(WORD machine) {
    switch (machine) {
        case IMAGE_FILE_MACHINE_AMD64:
            return L"x64 (64-bit)";
        case IMAGE_FILE_MACHINE_I386:
            return L"x86 (32-bit)";
        case IMAGE_FILE_MACHINE_ARM64:
            return L"ARM64";
        default:
            return L"machine type " + std::to_wstring(machine);
    }
}

bool ReadAt(HANDLE file, std::int64_t offset, void* into, DWORD bytes) {
    LARGE_INTEGER position{};
    position.QuadPart = offset;
    DWORD read = 0;
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && ReadFile(file, into, bytes, &read, nullptr) &&
           read == bytes;
}

}  // namespace

ModuleFile::ModuleFile(std::wstring path) : m_path(std::move(path)) {}

std::wstring ModuleFile::Problem() const {
    DWORD attributes = GetFileAttributesW(m_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) {
            return L"no such file";
        }
        return L"cannot be read: " + SystemError::TextFor(error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return L"is a folder, not a DLL";
    HANDLE opened = CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return L"cannot be read: " + SystemError::TextFor(GetLastError());
    UniqueKernelHandle file(opened);
    return HeaderProblem(file.get());
}

std::wstring ModuleFile::HeaderProblem(void* file) const {
    IMAGE_DOS_HEADER dos{};
    if (!ReadAt(file, 0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) {
        return L"is not a Windows module (no MZ header)";
    }
    DWORD signature = 0;
    IMAGE_FILE_HEADER header{};
    if (dos.e_lfanew <= 0 || !ReadAt(file, dos.e_lfanew, &signature, sizeof signature) ||
        signature != IMAGE_NT_SIGNATURE || !ReadAt(file, dos.e_lfanew + 4, &header, sizeof header)) {
        return L"is not a Windows module (no PE header)";
    }
    if (header.Machine != kThisMachine) {
        return L"is built for " + MachineName(header.Machine) + L"; this checker loads only " +
               MachineName(kThisMachine) + L" libraries";
    }
    if ((header.Characteristics & IMAGE_FILE_DLL) == 0) return L"is a program, not a DLL";
    return {};
}
