#include "CheckerRun.h"

#include "TempDir.h"

#include "framework/UniqueHandle.h"
#include "tools/brimlok-check/Text.h"

#include <filesystem>
#include <algorithm>
#include <cwctype>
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

}  // namespace

CheckerRun::CheckerRun(std::vector<std::wstring> arguments, Variables variables)
    : m_arguments(std::move(arguments)), m_variables(std::move(variables)) {}

std::wstring CheckerRun::CommandLine() const {
    std::wstring command = text::QuoteArgument(BRIMLOK_CHECK_EXE);
    for (const std::wstring& argument : m_arguments) command += L" " + text::QuoteArgument(argument);
    return command;
}

// Ours, with the given variables set (replacing any of the same name).
std::vector<wchar_t> CheckerRun::Environment() const {
    std::vector<wchar_t> block;
    wchar_t* current = GetEnvironmentStringsW();
    for (const wchar_t* entry = current; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        std::wstring line(entry);
        std::wstring name = Upper(line.substr(0, line.find(L'=', 1)));
        bool replaced = std::any_of(m_variables.begin(), m_variables.end(),
                                    [&](const auto& variable) { return Upper(variable.first) == name; });
        if (!replaced) block.insert(block.end(), line.c_str(), line.c_str() + line.size() + 1);
    }
    FreeEnvironmentStringsW(current);
    for (const auto& [name, value] : m_variables) {
        std::wstring line = name + L"=" + value;
        block.insert(block.end(), line.c_str(), line.c_str() + line.size() + 1);
    }
    block.push_back(L'\0');
    return block;
}

CheckerResult CheckerRun::Run() const {
    TempDir folder;
    std::filesystem::path outputPath = folder.File(L"stdout.txt");
    std::filesystem::path errorsPath = folder.File(L"stderr.txt");
    CheckerResult result;
    {
        UniqueKernelHandle output = InheritableFile(outputPath);
        UniqueKernelHandle errors = InheritableFile(errorsPath);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output.get();
        startup.hStdError = errors.get();
        std::wstring command = CommandLine();
        std::vector<wchar_t> environment = Environment();
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                            CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(), nullptr, &startup,
                            &process)) {
            throw std::runtime_error("cannot start brimlok-check.exe");
        }
        UniqueKernelHandle processHandle(process.hProcess);
        UniqueKernelHandle threadHandle(process.hThread);
        if (WaitForSingleObject(process.hProcess, kDeadlineMs) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process.hProcess, &result.exitCode);
        } else {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
    }
    result.output = ReadAll(outputPath);
    result.errors = ReadAll(errorsPath);
    return result;
}
