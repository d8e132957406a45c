#include "ChildProcess.h"

#include "Win32Error.h"

#include <vector>

namespace {

UniqueKernelHandle InheritableNul() {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE) throw Win32Error(L"CreateFileW NUL");
    return UniqueKernelHandle(nul);
}

void DeleteAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST list) { DeleteProcThreadAttributeList(list); }
using AttributeList = UniqueHandle<LPPROC_THREAD_ATTRIBUTE_LIST, &DeleteAttributeList>;

// Only this one handle is inherited, however many of ours are marked inheritable.
AttributeList InheritOnly(std::vector<unsigned char>& storage, HANDLE& handle) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage.resize(size);
    auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) throw Win32Error(L"InitializeProcThreadAttributeList");
    AttributeList owned(list);
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle, sizeof handle, nullptr,
                                   nullptr)) {
        throw Win32Error(L"UpdateProcThreadAttribute");
    }
    return owned;
}

}  // namespace

ChildProcess::ChildProcess(std::wstring commandLine) {
    UniqueKernelHandle nul = InheritableNul();
    HANDLE inherited = nul.get();
    std::vector<unsigned char> storage;
    AttributeList attributes = InheritOnly(storage, inherited);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = inherited;
    startup.StartupInfo.hStdOutput = inherited;
    startup.StartupInfo.hStdError = inherited;
    startup.lpAttributeList = attributes.get();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                        &process)) {
        throw Win32Error(L"CreateProcessW");
    }
    CloseHandle(process.hThread);
    m_process.reset(process.hProcess);
}

std::optional<DWORD> ChildProcess::Wait(DWORD milliseconds) const {
    if (WaitForSingleObject(m_process.get(), milliseconds) != WAIT_OBJECT_0) return std::nullopt;
    DWORD exitCode = 0;
    GetExitCodeProcess(m_process.get(), &exitCode);
    return exitCode;
}

void ChildProcess::Kill() const {
    TerminateProcess(m_process.get(), 1);
    WaitForSingleObject(m_process.get(), INFINITE);
}
