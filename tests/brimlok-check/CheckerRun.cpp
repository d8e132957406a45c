#include "CheckerRun.h"

#include "TestFiles.h"
#include "common/TempFolder.h"
#include "common/UniqueHandle.h"
#include "tools/brimlok-check/Text.h"

#include <algorithm>
#include <cstddef>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Far above a normal run (a few seconds), below ctest's own timeout: a hung
// checker fails the test instead of stalling the suite.
constexpr DWORD kDeadlineMs = 120000;

UniqueKernelHandle InheritableFile(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create an output file");
    return UniqueKernelHandle(file);
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::wstring Upper(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

// Whatever of the run is still alive when the job is closed dies with it, so a
// child the checker failed to end cannot outlive the test.
UniqueKernelHandle KillOnCloseJob() {
    UniqueKernelHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) throw std::runtime_error("cannot create a job object");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        throw std::runtime_error("cannot set the job's limits");
    }
    return job;
}

std::wstring ImageName(DWORD processId) {
    UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (!process || !QueryFullProcessImageNameW(process.get(), 0, path, &size)) return {};
    return std::filesystem::path(path).filename().wstring();
}

// Counted by image name: under Wine each console program gets a conhost.exe,
// which stays a moment after its program ends and is none of the checker's.
DWORD CheckersInJob(HANDLE job) {
    // The list's array is declared with one element: the ids are read through a
    // pointer into storage of our own, never by indexing past that declaration.
    constexpr std::size_t kMaxIds = 64;
    constexpr std::size_t kIdsAt = offsetof(JOBOBJECT_BASIC_PROCESS_ID_LIST, ProcessIdList);
    std::vector<unsigned char> storage(kIdsAt + kMaxIds * sizeof(ULONG_PTR));
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(storage.data());
    list->NumberOfAssignedProcesses = kMaxIds;
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, list, static_cast<DWORD>(storage.size()),
                                   nullptr)) {
        throw std::runtime_error("cannot list the job's processes");
    }
    const auto* ids = reinterpret_cast<const ULONG_PTR*>(storage.data() + kIdsAt);
    const std::wstring checker = Upper(std::filesystem::path(BRIMLOK_CHECK_EXE).filename().wstring());
    DWORD count = 0;
    for (DWORD index = 0; index < list->NumberOfProcessIdsInList && index < kMaxIds; ++index) {
        if (Upper(ImageName(static_cast<DWORD>(ids[index]))) == checker) ++count;
    }
    return count;
}

}  // namespace

CheckerRun::CheckerRun(std::vector<std::wstring> arguments, EnvironmentVariables variables)
    : m_arguments(std::move(arguments)), m_variables(std::move(variables)) {}

std::wstring CheckerRun::CommandLine() const {
    std::wstring command = text::QuoteArgument(BRIMLOK_CHECK_EXE);
    for (const std::wstring& argument : m_arguments) command += L" " + text::QuoteArgument(argument);
    return command;
}

// Started inside the job, so every process it starts is in the job too.
UniqueKernelHandle CheckerRun::Start(HANDLE job, HANDLE output, HANDLE errors) const {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    std::wstring command = CommandLine();
    std::vector<wchar_t> environment = EnvironmentBlock(m_variables);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | CREATE_SUSPENDED, environment.data(), nullptr,
                        &startup, &process)) {
        throw std::runtime_error("cannot start brimlok-check.exe");
    }
    UniqueKernelHandle processHandle(process.hProcess);
    UniqueKernelHandle threadHandle(process.hThread);
    if (!AssignProcessToJobObject(job, process.hProcess)) {
        TerminateProcess(process.hProcess, 1);
        throw std::runtime_error("cannot put brimlok-check.exe into a job");
    }
    ResumeThread(process.hThread);
    return processHandle;
}

CheckerResult CheckerRun::Run() const {
    TempFolder folder;
    std::filesystem::path outputPath = folder.File(L"stdout.txt");
    std::filesystem::path errorsPath = folder.File(L"stderr.txt");
    CheckerResult result;
    {
        UniqueKernelHandle output = InheritableFile(outputPath);
        UniqueKernelHandle errors = InheritableFile(errorsPath);
        UniqueKernelHandle job = KillOnCloseJob();
        UniqueKernelHandle process = Start(job.get(), output.get(), errors.get());
        if (WaitForSingleObject(process.get(), kDeadlineMs) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process.get(), &result.exitCode);
            result.leftRunning = CheckersInJob(job.get());
        } else {
            TerminateJobObject(job.get(), 1);
            WaitForSingleObject(process.get(), INFINITE);
        }
    }
    result.output = ReadAll(outputPath);
    result.errors = ReadAll(errorsPath);
    return result;
}
