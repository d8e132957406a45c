// This process's variables read whole, and the block a child process is started with.
#include "EnvironmentBlock.h"
#include "common/EnvironmentVariable.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kName[] = L"COMMON_TEST_VARIABLE";

// Sets the variable for one test and takes it away afterwards.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const std::wstring& value) : m_name(name) {
        SetEnvironmentVariableW(name, value.c_str());
    }
    // A null value removes the variable, so a value set before the test is lost, not restored.
    ~ScopedVariable() { SetEnvironmentVariableW(m_name, nullptr); }
    // A copy would remove the variable twice, the second time under another object's lifetime.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // The pointer is kept, not the text, so the name must outlive the object; every use here
    // passes a string literal.
    const wchar_t* m_name;
};

// Walks a block of null-ended entries up to the empty one that ends it: "A=1\0B=2\0\0" gives
// {"A=1", "B=2"}.
std::vector<std::wstring> Entries(const std::vector<wchar_t>& block) {
    std::vector<std::wstring> entries;
    for (const wchar_t* entry = block.data(); *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        entries.emplace_back(entry);
    }
    return entries;
}

}  // namespace

TEST(EnvironmentVariable, IsReadWholeHoweverLong) {
    // 259 and 260 sit on either side of MAX_PATH, and 32000 is far beyond any small fixed buffer.
    for (std::size_t length :
         {std::size_t{1}, std::size_t{259}, std::size_t{260}, std::size_t{4000}, std::size_t{32000}}) {
        SCOPED_TRACE(length);
        std::wstring value(length, L'界');
        // Distinct ends around non-ASCII filler, so a dropped first or last character, or a lossy
        // conversion, fails the comparison.
        value.front() = L'a';
        value.back() = L'z';
        ScopedVariable variable(kName, value);
        EXPECT_EQ(EnvironmentVariable(kName), value);
    }
}

TEST(EnvironmentVariable, IsEmptyWhenNotSet) {
    SetEnvironmentVariableW(kName, nullptr);
    EXPECT_EQ(EnvironmentVariable(kName), L"");
}

TEST(EnvironmentBlock, KeepsTheInheritedVariablesAndSetsTheGivenOnesOnce) {
    ScopedVariable inherited(L"COMMON_TEST_INHERITED", L"kept");
    ScopedVariable replaced(kName, L"old");
    // The given name differs from kName only in case; since variable names are case-insensitive,
    // it must replace "old" and keep the given spelling.
    std::vector<wchar_t> block = EnvironmentBlock({{L"common_test_variable", L"新的"}, {L"COMMON_TEST_ADDED", L"1"}});

    // Each entry ends with a null character, and one more ends the block.
    ASSERT_GE(block.size(), 2u);
    // The last entry's null and the block's own null end the block.
    EXPECT_EQ(block[block.size() - 1], L'\0');
    EXPECT_EQ(block[block.size() - 2], L'\0');
    std::vector<std::wstring> entries = Entries(block);
    auto count = [&](const std::wstring& entry) { return std::count(entries.begin(), entries.end(), entry); };
    EXPECT_EQ(count(L"COMMON_TEST_INHERITED=kept"), 1);
    EXPECT_EQ(count(L"common_test_variable=新的"), 1);
    EXPECT_EQ(count(L"COMMON_TEST_ADDED=1"), 1);
    EXPECT_EQ(count(L"COMMON_TEST_VARIABLE=old"), 0);
}

TEST(EnvironmentBlock, StartsAChildThatSeesTheVariables) {
    std::vector<wchar_t> block = EnvironmentBlock({{kName, L"从父进程"}});
    // A writable array, because CreateProcessW may modify the command line; exit code 3 only when
    // cmd sees the value, 4 otherwise.
    wchar_t command[] = L"cmd.exe /c if \"%COMMON_TEST_VARIABLE%\"==\"从父进程\" (exit 3) else (exit 4)";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                               block.data(), nullptr, &startup, &process));
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 3u);
}
