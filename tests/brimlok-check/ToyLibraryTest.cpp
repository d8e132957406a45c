// brimlok-check against the toy library of the tests' own: sound, it passes
// (it needs Brimlok_CreateSafeBox first in its process, as a library written
// for the console may); with each fault put in, the checker fails it and
// names the fault under the entry point that made the call, with a command
// line that reproduces it.
#include "CheckerOutput.h"
#include "CheckerRun.h"
#include "common/TempFolder.h"
#include "common/Utf8.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t kVisitFolder[] = L"C:\\TessavoWorkDir_Visit";

struct Expected {
    std::string entryPoint;
    std::string problem;
};

struct ToyCase {
    const char* name;
    const wchar_t* library;
    std::wstring faults;  // BRIMLOK_TOY_FAULT
    std::vector<Expected> expected;
    std::vector<std::wstring> options{L"--repeat", L"0"};
    bool reproduce = false;  // the first finding's command line, run again, finds it again
};

void PrintTo(const ToyCase& value, std::ostream* out) { *out << value.name; }

std::string CaseName(const testing::TestParamInfo<ToyCase>& info) { return info.param.name; }

// The toy makes the visitor folder; a case starts without it, as a fresh machine does.
CheckerResult RunToy(std::vector<std::wstring> arguments, const std::wstring& faults) {
    RemoveDirectoryW(kVisitFolder);
    CheckerResult result = CheckerRun(std::move(arguments), {{L"BRIMLOK_TOY_FAULT", faults}}).Run();
    RemoveDirectoryW(kVisitFolder);
    return result;
}

// The reproducer's words after "brimlok-check", as a shell hands them over.
std::vector<std::wstring> ArgumentsOf(const std::string& command) {
    int count = 0;
    std::wstring wide = FromUtf8(command).value_or(L"");
    LPWSTR* words = CommandLineToArgvW(wide.c_str(), &count);
    std::vector<std::wstring> arguments(words + 1, words + count);
    LocalFree(words);
    return arguments;
}

bool Names(const std::vector<std::string>& problems, const Expected& expected) {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& problem) {
        return problem.rfind(expected.entryPoint + ": ", 0) == 0 && problem.find(expected.problem) != std::string::npos;
    });
}

class BrimlokCheckToy : public testing::TestWithParam<ToyCase> {};

TEST_P(BrimlokCheckToy, FindsTheFaultUnderTheEntryPointThatMadeTheCall) {
    const ToyCase& toy = GetParam();
    std::vector<std::wstring> arguments = toy.options;
    arguments.push_back(toy.library);
    CheckerResult result = RunToy(arguments, toy.faults);
    CheckerOutput output(result.output);

    EXPECT_EQ(result.exitCode, 1u) << result.output << result.errors;
    EXPECT_EQ(result.leftRunning, 0u) << "a child of the checker outlived it";
    std::vector<std::string> problems = output.Problems();
    ASSERT_FALSE(problems.empty()) << result.output;
    for (const std::string& problem : problems) {
        bool blamed = std::any_of(toy.expected.begin(), toy.expected.end(), [&](const Expected& expected) {
            return problem.rfind(expected.entryPoint + ": ", 0) == 0;
        });
        EXPECT_TRUE(blamed) << "blamed on the wrong entry point: " << problem;
    }
    for (const Expected& expected : toy.expected) {
        EXPECT_TRUE(Names(problems, expected))
            << "no problem of " << expected.entryPoint << " says \"" << expected.problem << "\":\n"
            << result.output;
    }
    std::vector<std::string> reproducers = output.Reproducers();
    ASSERT_EQ(reproducers.size(), problems.size()) << result.output;
    if (!toy.reproduce) return;
    // The first expected problem's own command line.
    auto first = std::find_if(problems.begin(), problems.end(),
                              [&](const std::string& problem) { return Names({problem}, toy.expected.front()); });
    ASSERT_NE(first, problems.end());
    const std::string& command = reproducers[static_cast<std::size_t>(first - problems.begin())];
    CheckerResult again = RunToy(ArgumentsOf(command), toy.faults);
    EXPECT_EQ(again.exitCode, 1u) << command << "\n" << again.output;
    EXPECT_TRUE(Names(CheckerOutput(again.output).Problems(), toy.expected.front())) << again.output;
}

const wchar_t* const kToy = TOY_DLL;

INSTANTIATE_TEST_SUITE_P(
    Faults, BrimlokCheckToy,
    testing::Values(
        // The input matrix: a fault that only some inputs meet.
        ToyCase{"SpaceInPath",
                kToy,
                L"space-crash",
                {{"Brimlok_EncFile", "input space-in-path (a file in a folder whose name holds a space): crashed"},
                 // Where, in the library's own terms: it has line tables.
                 {"Brimlok_EncFile", "(access violation writing address 0x0) at Usable+0x"},
                 {"Brimlok_EncFile", " (ToyLibrary.cpp:"},
                 {"Brimlok_EncFile", ", called from Brimlok_EncFile+0x"}},
                {L"--repeat", L"0"},
                true},
        ToyCase{"PathOf259",
                kToy,
                L"long-path-overflow",
                {{"Brimlok_EncFile", "input path-259 (a file whose path is exactly 259 characters long): crashed"}}},
        ToyCase{
            "EmptyPath", kToy, L"empty-path-crash", {{"Brimlok_EncFile", "input empty-path (an empty path): crashed"}}},
        ToyCase{"UnalignedSizes",
                kToy,
                L"unaligned-garble",
                {{"Brimlok_DecFile", "input size-4095 (a file of 4095 bytes): did not restore the original bytes"}},
                {L"--repeat", L"0"},
                true},
        ToyCase{"FirstMiBOnly",
                kToy,
                L"first-mib",
                {{"Brimlok_EncFile", "input size-1048577 (a file of 1 MiB and 1 byte): kept only part of the file"},
                 {"Brimlok_EncFile", "input size-3145735 (a file of 3 MiB and 7 bytes): kept only part of the file"}}},
        ToyCase{"FixedTransformation",
                kToy,
                L"xor-cipher",
                {{"Brimlok_EncFile",
                  "input zeros-65536 (a file of 65536 zero bytes): the encrypted form looks like a "
                  "fixed transformation of it"},
                 {"Brimlok_EncFile", "input pattern-65536"}}},
        // The console's sequence in one process.
        ToyCase{"StateBetweenCalls",
                kToy,
                L"sequence-dangling",
                {{"Brimlok_GetRootPathList",
                  "in the console's sequence in one process, after Brimlok_CreateVisitJunctionDirectory: crashed"}},
                {L"--repeat", L"0"},
                true},
        // Repeated calls: the call that crashed, by number, under the entry point that made it.
        ToyCase{"CrashOnThirdCall",
                kToy,
                L"enc-crash-call-3",
                {{"Brimlok_EncFile", "on call 3 of 8: crashed with exception 0xC0000005"},
                 {"Brimlok_EncFile", "on call 3 of 8, made to undo a repeated Brimlok_DecFile: crashed"}},
                {L"--contract-only"}},
        // Crashes located and named.
        ToyCase{"Abort",
                kToy,
                L"abort",
                {{"Brimlok_CreateJunction",
                  "called abort(): the process ended with exit code 3; its standard error: "
                  "\"toy: assertion failed: the junction's target is set\""}}},
        ToyCase{"FarOverrun",
                kToy,
                L"far-overrun",
                {{"Brimlok_EncFile", "wrote past the capacity of 1024 characters (writing 6136 bytes past the end"}},
                {L"--repeat", L"0"},
                true},
        // Contract points.
        ToyCase{"VisitorFolderMissing",
                kToy,
                L"visit-missing",
                {{"Brimlok_CreateVisitJunctionDirectory", "C:\\TessavoWorkDir_Visit does not exist after the call"}}},
        ToyCase{"RootListInUtf16", kToy, L"list-utf16", {{"Brimlok_GetRootPathList", "root path list is UTF-16 text"}}},
        ToyCase{"NearMissExports",
                TOY_NEAR_MISS_DLL,
                L"",
                {{"Brimlok_EncFile", "exported as \"_Brimlok_EncFile@12\", a decorated name: export it undecorated"},
                 {"Brimlok_DeleteSafebox", "exported as \"Brimlok_DeleteSafeBox\", a name that differs only in case"}}},
        // What a call leaves behind in its caller.
        ToyCase{
            "CurrentDirectory", kToy, L"chdir", {{"Brimlok_EncFile", "left its caller changed: current directory"}}},
        ToyCase{"FloatingPointControl",
                kToy,
                L"fpu",
                {{"Brimlok_DecFile", "left its caller changed: x87 control word 0x037F -> 0x0C7F"}}},
        ToyCase{
            "ComInitialisation",
            kToy,
            L"com",
            {{"Brimlok_CreateSafeBox", "left its caller changed: COM not initialised -> single-threaded apartment"}}},
        ToyCase{"Impersonation",
                kToy,
                L"impersonate",
                {{"Brimlok_CreateJunction", "left its caller changed: thread token impersonating"}}},
        ToyCase{"ThreadLeftRunning",
                kToy,
                L"thread",
                {{"Brimlok_GetRootPathList", "a thread it started still runs after it returned"}}}),
    CaseName);

// Taken out, every fault above: the library passes, though it refuses every
// file call in a process where Brimlok_CreateSafeBox was not called first.
TEST(BrimlokCheckToySound, PassesAndNeedsItsAreaCreatedFirst) {
    CheckerResult result = RunToy({TOY_DLL}, L"");
    CheckerOutput output(result.output);
    EXPECT_EQ(result.exitCode, 0u) << result.output << result.errors;
    EXPECT_TRUE(output.Problems().empty()) << result.output;
    EXPECT_NE(result.output.find("Result: every check passed: the library keeps the contract."), std::string::npos);
}

// The deadline is for each call, not for a child's many calls: eighteen
// encrypts of a third of a second each in one child, under a timeout of 1 s.
TEST(BrimlokCheckToySound, ASlowLibraryIsNoHungOne) {
    CheckerResult result = RunToy({L"--section", L"inputs", L"--timeout", L"1", TOY_DLL}, L"slow-encrypt");
    EXPECT_EQ(result.exitCode, 0u) << result.output << result.errors;
    EXPECT_EQ(result.output.find("hung"), std::string::npos) << result.output;
}

// Worth a look, failing nothing: a list that names no folder that exists.
TEST(BrimlokCheckToySound, WarnsOfARootListOfNoExistingFolder) {
    CheckerResult result = RunToy({L"--repeat", L"0", L"--contract-only", TOY_DLL}, L"list-missing");
    EXPECT_EQ(result.exitCode, 0u) << result.output << result.errors;
    EXPECT_NE(result.output.find("Warnings (worth a look; no check fails for them):\n"
                                 "  Brimlok_GetRootPathList: root path list names no existing folder"),
              std::string::npos)
        << result.output;
}

}  // namespace
