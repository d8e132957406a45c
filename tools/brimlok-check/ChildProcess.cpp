/*
 * Starts a windowless child whose standard input and output are the NUL device and whose standard
 * error is the write end of an anonymous pipe. The constructor builds these inheritable handles,
 * limits inheritance to exactly those two through a process-thread attribute list, and keeps only
 * the process handle and the pipe's read end; the NUL and write-end owners end with the
 * constructor. Wait, Kill and ReadErrors then work on those two stored handles. ReadErrors only
 * drains what is already in the pipe, so it can be called while the child runs or after it has
 * ended.
 */
#include "ChildProcess.h"

#include "common/SystemError.h"

#include <algorithm>
#include <vector>

namespace {

UniqueKernelHandle Inheritable(const std::wstring& path, DWORD disposition) {
    // bInheritHandle is TRUE because PROC_THREAD_ATTRIBUTE_HANDLE_LIST accepts only handles that
    // are inheritable.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inheritable, disposition, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw SystemError(L"CreateFileW " + path);
    return UniqueKernelHandle(file);
}

void DeleteAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST list) { DeleteProcThreadAttributeList(list); }
using AttributeList = UniqueHandle<LPPROC_THREAD_ATTRIBUTE_LIST, &DeleteAttributeList>;

// Only these handles are inherited, however many of ours are marked inheritable.
AttributeList InheritOnly(std::vector<unsigned char>& storage, HANDLE (&handles)[2]) {
    SIZE_T size = 0;
    // With a null list this call only reports the needed byte count into size; it fails by design,
    // so its result is ignored.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage.resize(size);
    auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) throw SystemError(L"InitializeProcThreadAttributeList");
    // Owned from here on, so a throw from the update below still deletes the list; the caller's
    // vector keeps the memory alive.
    AttributeList owned(list);
    // sizeof handles is the byte size of the whole two-handle array, which is how the attribute
    // learns the count.
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, sizeof handles, nullptr,
                                   nullptr)) {
        throw SystemError(L"UpdateProcThreadAttribute");
    }
    return owned;
}

// Under Wine, CreateProcessW for a child now and then fails with
// ERROR_INTERNAL_ERROR (seen twice in a day's test runs, each time ending a
// whole check; the cause not found). No child runs after such a failure, so
// nothing of it or of the library has been done: the start is tried again.
PROCESS_INFORMATION StartProcess(const std::wstring& commandLine, STARTUPINFOEXW& startup) {
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        std::wstring line = commandLine;  // CreateProcessW may write into it
        PROCESS_INFORMATION process{};
        // Handle inheritance must be switched on for the handle list to apply; the list then
        // narrows it to the two handles.
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                           CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                           &process)) {
            return process;
        }
        DWORD error = GetLastError();
        // Any other error, or a third ERROR_INTERNAL_ERROR, throws with the saved code: at most
        // three tries, with two 100 ms pauses between them.
        if (error != ERROR_INTERNAL_ERROR || attempt == kAttempts) throw SystemError(L"CreateProcessW", error);
        Sleep(100);
    }
}

}  // namespace

ChildProcess::ChildProcess(std::wstring commandLine) {
    UniqueKernelHandle nul = Inheritable(L"NUL", OPEN_EXISTING);
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    if (!CreatePipe(&reading, &writing, &inheritable, 64 * 1024)) throw SystemError(L"CreatePipe");
    m_errors.reset(reading);
    UniqueKernelHandle errors(writing);
    // The read end stays with the checker only; if the child inherited it, the pipe would never
    // report the writer gone.
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    HANDLE inherited[2] = {nul.get(), errors.get()};
    std::vector<unsigned char> storage;
    AttributeList attributes = InheritOnly(storage, inherited);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nul.get();
    startup.StartupInfo.hStdOutput = nul.get();
    startup.StartupInfo.hStdError = errors.get();
    startup.lpAttributeList = attributes.get();
    PROCESS_INFORMATION process = StartProcess(commandLine, startup);
    // The thread handle is not needed; waiting, killing and the exit code all go through the
    // process handle.
    CloseHandle(process.hThread);
    m_process.reset(process.hProcess);
}

std::optional<DWORD> ChildProcess::Wait(DWORD milliseconds) const {
    // A timeout and a failed wait both give nothing.
    if (WaitForSingleObject(m_process.get(), milliseconds) != WAIT_OBJECT_0) return std::nullopt;
    DWORD exitCode = 0;
    GetExitCodeProcess(m_process.get(), &exitCode);
    return exitCode;
}

void ChildProcess::Kill() const {
    // Exit code 1, then an unbounded wait, so the process has ended when Kill returns.
    TerminateProcess(m_process.get(), 1);
    WaitForSingleObject(m_process.get(), INFINITE);
}

std::string ChildProcess::ReadErrors() const {
    std::string text;
    char chunk[4096];
    for (;;) {
        DWORD available = 0;
        // Peeking first keeps ReadFile from blocking on an empty pipe; a failed peek, as after the
        // writer is gone and the pipe drained, ends the loop too.
        if (!PeekNamedPipe(m_errors.get(), nullptr, 0, nullptr, &available, nullptr) || available == 0) break;
        DWORD read = 0;
        if (!ReadFile(m_errors.get(), chunk, std::min<DWORD>(available, sizeof chunk), &read, nullptr) || read == 0)
            break;
        text.append(chunk, read);
    }
    return text;
}
