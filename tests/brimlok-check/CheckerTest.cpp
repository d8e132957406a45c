// brimlok-check.exe run as a library developer runs it: against the stand-in
// library in each of its faulty modes, a clean stand-in, the reference
// library, and with bad arguments.
#include "CheckerOutput.h"
#include "CheckerRun.h"
#include "TestFiles.h"
#include "common/TempFolder.h"
#include "common/Utf8.h"
#include "libraries/stand-in/Protocol.h"
#include "library/EntryPoints.h"
#include "tools/brimlok-check/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each case of a table is named after its row.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& testCase) {
    return testCase.param.name;
}

// The rows of the checker's table, in the order it calls the entry points.
std::vector<std::string> EntryPointNames() {
    std::vector<std::string> names;
    for (const brimlok::EntryPointInfo& info : brimlok::kEntryPoints) names.emplace_back(info.name);
    return names;
}

constexpr wchar_t kVisitFolder[] = L"C:\\TessavoWorkDir_Visit";

// The contract asks for the visitor folder; a script that says nothing of it makes it.
std::string WithVisitorFolder(std::string script) {
    if (script.find("Brimlok_CreateVisitJunctionDirectory") != std::string::npos) return script;
    return script + "Brimlok_CreateVisitJunctionDirectory mkdir C:\\TessavoWorkDir_Visit\n";
}

// "{list}" in a script names a file holding the case's root path list bytes.
std::wstring WriteScript(const TempFolder& folder, std::string script, std::string_view listBytes) {
    script = WithVisitorFolder(std::move(script));
    std::string listPath = ToUtf8(WriteFileBytes(folder.File(L"list.bin"), listBytes));
    for (std::size_t at; (at = script.find("{list}")) != std::string::npos;) script.replace(at, 6, listPath);
    return WriteFileBytes(folder.File(L"script.txt"), script);
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    return fields;
}

// ---- Faults: each one found, named against its entry point, exit status 1.

struct FaultCase {
    const char* name;
    const wchar_t* library;
    std::string script;
    std::string listBytes;
    std::string entryPoint;
    std::string outcome;  // the row's "Outcome" column
    std::string problem;
    std::vector<std::wstring> options{};  // given before the library
    UINT codePage = 0;                    // the ANSI code page the case needs, if it needs one
};

void PrintTo(const FaultCase& value, std::ostream* out) { *out << value.name; }

class BrimlokCheckFault : public testing::TestWithParam<FaultCase> {};

TEST_P(BrimlokCheckFault, IsFoundAndNamedAgainstItsEntryPoint) {
    const FaultCase& fault = GetParam();
    // A list is invalid only in a code page where some byte sequences are: Wine's
    // code page follows LC_ALL, which ctest sets for this program.
    if (fault.codePage != 0) {
        ASSERT_EQ(GetACP(), fault.codePage);
    }
    TempFolder folder;
    std::wstring script = WriteScript(folder, fault.script, fault.listBytes);
    // The contract alone, one call each: the behaviour and the repeated calls have tests of their own.
    std::vector<std::wstring> arguments{L"--contract-only", L"--repeat", L"0"};
    arguments.insert(arguments.end(), fault.options.begin(), fault.options.end());
    arguments.push_back(fault.library);
    CheckerResult result = CheckerRun(arguments, {{standin::kScriptVariable, script}}).Run();
    RemoveDirectoryW(kVisitFolder);
    CheckerOutput output(result.output);

    EXPECT_EQ(result.exitCode, 1u) << result.output << result.errors;
    EXPECT_EQ(result.leftRunning, 0u) << "a child of the checker outlived it";
    std::vector<std::string> problems = output.Problems();
    ASSERT_FALSE(problems.empty()) << result.output;
    for (const std::string& problem : problems) {
        EXPECT_EQ(problem.rfind(fault.entryPoint + ": ", 0), 0u) << "blamed on the wrong entry point: " << problem;
    }
    bool named = std::any_of(problems.begin(), problems.end(), [&](const std::string& problem) {
        return problem.find(fault.problem) != std::string::npos;
    });
    EXPECT_TRUE(named) << "no problem says \"" << fault.problem << "\":\n" << result.output;
    std::vector<std::string> row = output.Row(fault.entryPoint);
    ASSERT_EQ(row.size(), 4u) << result.output;
    EXPECT_EQ(row[2], fault.outcome);
    EXPECT_EQ(row[3], "BROKEN");

    // One faulty call does not end the check: every other entry point is still called, and passes.
    for (const std::string& other : EntryPointNames()) {
        if (fault.entryPoint == other) continue;
        std::vector<std::string> otherRow = output.Row(other);
        ASSERT_EQ(otherRow.size(), 4u) << other << "\n" << result.output;
        bool skipped = otherRow[3] == "skipped";
        EXPECT_EQ(otherRow[2], skipped ? "not called" : "returned") << other;
        EXPECT_TRUE(skipped || otherRow[3].rfind("ok", 0) == 0) << other << ": " << otherRow[3];
    }
}

INSTANTIATE_TEST_SUITE_P(
    StandIn, BrimlokCheckFault,
    testing::Values(
        FaultCase{"Overrun", STAND_IN_DLL, "Brimlok_EncFile overrun 16\n", "", "Brimlok_EncFile", "crashed 0xC0000005",
                  "wrote past the capacity of 1024 characters"},
        FaultCase{"RootPathListOverrun", STAND_IN_DLL, "Brimlok_GetRootPathList overrun 1\n", "",
                  "Brimlok_GetRootPathList", "crashed 0xC0000005", "wrote past the capacity of 102400 bytes"},
        FaultCase{"Underrun", STAND_IN_DLL, "Brimlok_EncFile underrun 8\n", "", "Brimlok_EncFile", "returned",
                  "wrote before the start of the buffer (a sentinel byte 1 bytes before it changed)"},
        // A page of sentinels before it, then the inaccessible page: the write faults 4097 bytes before.
        FaultCase{"RootPathListFarUnderrun", STAND_IN_DLL, "Brimlok_GetRootPathList underrun 5000\n", "",
                  "Brimlok_GetRootPathList", "crashed 0xC0000005",
                  "wrote before the start of the buffer (4097 bytes before it)"},
        FaultCase{"Unterminated", STAND_IN_DLL, "Brimlok_CreateSafeBox unterminated 加密区未建立\n", "",
                  "Brimlok_CreateSafeBox", "returned",
                  "failure text not terminated within the capacity of 1024 characters"},
        FaultCase{"Crash", STAND_IN_DLL, "Brimlok_DecFile crash\n", "", "Brimlok_DecFile", "crashed 0xC0000005",
                  "crashed with exception 0xC0000005 (access violation writing address 0x0)"},
        // Ended at the timeout given; every later entry point, the destructive last one too, still called.
        FaultCase{"Hang",
                  STAND_IN_DLL,
                  "Brimlok_EncFile hang\n",
                  "",
                  "Brimlok_EncFile",
                  "hung",
                  "hung: no return within 6 s",
                  {L"--timeout", L"6", L"--destructive"}},
        // The area creation's refusal is allowed; the junction handing it back is not.
        FaultCase{"UntouchedJunctionAfterFailedArea", STAND_IN_DLL,
                  "Brimlok_CreateSafeBox fail 加密区创建失败\nBrimlok_CreateJunction untouched\n", "",
                  "Brimlok_CreateJunction", "returned", "relies on a cleared buffer"},
        FaultCase{"InvalidAnsiRootList",
                  STAND_IN_DLL,
                  "Brimlok_GetRootPathList file {list}\n",
                  "C:\\Area\r\nD:\\\x81\x20",
                  "Brimlok_GetRootPathList",
                  "returned",
                  "root path list is not valid text in the ANSI code page 936",
                  {},
                  936},
        // The texts of repeated calls are read: the third call's, under its number.
        FaultCase{"UnterminatedOnThirdCall",
                  STAND_IN_DLL,
                  "Brimlok_CreateSafeBox empty\nBrimlok_CreateSafeBox empty\n"
                  "Brimlok_CreateSafeBox unterminated 加密区未建立\n",
                  "",
                  "Brimlok_CreateSafeBox",
                  "returned",
                  "on call 3 of 8: failure text not terminated within the capacity of 1024 characters",
                  {L"--repeat", L"8"}},
        FaultCase{"MissingEncFile", STAND_IN_MISSING_ENCFILE_DLL, "", "", "Brimlok_EncFile", "not called",
                  "not exported: GetProcAddress finds no \"Brimlok_EncFile\""}),
    CaseName<FaultCase>);

// ---- Libraries that keep the contract: exit status 0, every row ok, calls as the console makes them.

struct KeptCase {
    const char* name;
    std::string script;
    std::string listBytes;
    bool destructive;
    std::array<const char*, 7> verdicts;  // in the console's order
};

void PrintTo(const KeptCase& value, std::ostream* out) { *out << value.name; }

class BrimlokCheckKept : public testing::TestWithParam<KeptCase> {};

TEST_P(BrimlokCheckKept, ExitsZeroAndCallsInTheConsolesOrderOnClearedBuffers) {
    const KeptCase& kept = GetParam();
    TempFolder folder;
    std::wstring script = WriteScript(folder, kept.script, kept.listBytes);
    std::filesystem::path log = folder.File(L"calls.log");
    std::vector<std::wstring> arguments{L"--contract-only", L"--repeat", L"0", STAND_IN_DLL};
    if (kept.destructive) arguments.insert(arguments.begin(), L"--destructive");
    CheckerResult result =
        CheckerRun(arguments, {{standin::kScriptVariable, script}, {standin::kLogVariable, log.wstring()}}).Run();
    RemoveDirectoryW(kVisitFolder);
    CheckerOutput output(result.output);

    EXPECT_EQ(result.exitCode, 0u) << result.output << result.errors;
    EXPECT_TRUE(output.Problems().empty()) << result.output;
    const std::vector<std::string> names = EntryPointNames();
    for (std::size_t index = 0; index < names.size(); ++index) {
        std::vector<std::string> row = output.Row(names[index]);
        ASSERT_EQ(row.size(), 4u) << result.output;
        EXPECT_EQ(row[3], kept.verdicts[index]) << names[index];
    }

    // Name, capacity, and whether the buffer arrived cleared: only the junction
    // call given a leftover gets a buffer that still holds a text. Every call
    // after the start-up ones is made in a process where the console's start-up
    // calls came first; then the console's sequence, in one process.
    const std::string area = "Brimlok_CreateSafeBox\t1024\t1";
    const std::string junction = "Brimlok_CreateJunction\t1024\t1";
    std::vector<std::string> expected{area, area, junction, area, "Brimlok_CreateJunction\t1024\t0"};
    const std::vector<std::string> later{"Brimlok_EncFile\t1024\t1", "Brimlok_DecFile\t1024\t1",
                                         "Brimlok_CreateVisitJunctionDirectory\t-\t-",
                                         "Brimlok_GetRootPathList\t102400\t1"};
    for (const std::string& call : later) expected.insert(expected.end(), {area, junction, call});
    expected.insert(expected.end(), {area, junction});
    expected.insert(expected.end(), later.begin(), later.end());
    if (kept.destructive) expected.insert(expected.end(), {area, junction, "Brimlok_DeleteSafebox\t1024\t1"});
    std::vector<std::string> calls = ReadLines(log);
    ASSERT_EQ(calls.size(), expected.size()) << result.output;
    for (std::size_t index = 0; index < calls.size(); ++index) {
        std::vector<std::string> fields = Fields(calls[index]);
        fields.resize(3);
        EXPECT_EQ(fields[0] + "\t" + fields[1] + "\t" + fields[2], expected[index]) << "call " << index;
    }

    // Encrypt and decrypt work on one file of the checker's own, gone afterwards.
    std::vector<std::string> encrypt = Fields(calls[7]);
    std::vector<std::string> decrypt = Fields(calls[10]);
    ASSERT_EQ(encrypt.size(), 4u);
    ASSERT_EQ(decrypt.size(), 4u);
    EXPECT_EQ(encrypt[3], decrypt[3]);
    std::filesystem::path sample(FromUtf8(encrypt[3]).value_or(L""));
    EXPECT_FALSE(std::filesystem::exists(sample.parent_path())) << encrypt[3];
}

INSTANTIATE_TEST_SUITE_P(
    StandIn, BrimlokCheckKept,
    testing::Values(
        KeptCase{"EmptyScript", "", "", false, {"ok", "ok", "ok", "ok", "ok", "ok", "skipped"}},
        // A text that fills the buffer to its last character is still terminated within it.
        KeptCase{"Refusals",
                 "Brimlok_CreateSafeBox fail 加密区已存在\nBrimlok_EncFile fill 1023\nBrimlok_DecFile fail 未加密\n"
                 "Brimlok_DeleteSafebox fail 仍有加密文件\nBrimlok_GetRootPathList file {list}\n",
                 "C:\\Area\r\nD:\\Link",
                 true,
                 {"ok (refusal)", "ok", "ok (refusal)", "ok (refusal)", "ok", "ok", "ok (refusal)"}}),
    CaseName<KeptCase>);

TEST(BrimlokCheckReference, KeepsTheContractWithItsOwnArea) {
#ifndef REFERENCE_DLL
    GTEST_SKIP() << "this build has no reference library";
#else
    TempFolder folder;
    CheckerResult result =
        CheckerRun({L"--destructive", REFERENCE_DLL},
                   {{L"BRIMLOK_AREA_DIR", folder.File(L"area")}, {L"BRIMLOK_JUNCTION_PATH", folder.File(L"link")}})
            .Run();
    RemoveDirectoryW(kVisitFolder);
    CheckerOutput output(result.output);
    EXPECT_EQ(result.exitCode, 0u) << result.output << result.errors;
    EXPECT_TRUE(output.Problems().empty()) << result.output;
    // Under Wine no junction can be made, so that call is refused: a refusal is no breach.
    for (const std::string& entryPoint : EntryPointNames()) {
        std::vector<std::string> row = output.Row(entryPoint);
        ASSERT_EQ(row.size(), 4u) << result.output;
        EXPECT_EQ(row[3].rfind("ok", 0), 0u) << entryPoint << ": " << row[3];
    }
#endif
}

// A call that hangs costs the timeout once: no later section calls that entry point again.
TEST(BrimlokCheckHang, CostsTheTimeoutOncePerEntryPoint) {
    TempFolder folder;
    std::wstring script = WriteScript(folder, "Brimlok_EncFile hang\n", "");
    std::filesystem::path log = folder.File(L"calls.log");
    CheckerResult result = CheckerRun({L"--timeout", L"6", L"--repeat", L"3", STAND_IN_DLL},
                                      {{standin::kScriptVariable, script}, {standin::kLogVariable, log.wstring()}})
                               .Run();
    RemoveDirectoryW(kVisitFolder);
    EXPECT_EQ(result.exitCode, 1u) << result.output << result.errors;
    std::vector<std::string> calls = ReadLines(log);
    std::size_t encrypts = std::count_if(
        calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("Brimlok_EncFile\t", 0) == 0; });
    EXPECT_EQ(encrypts, 1u) << result.output;
    std::vector<std::string> problems = CheckerOutput(result.output).Problems();
    EXPECT_EQ(std::count_if(problems.begin(), problems.end(),
                            [](const std::string& problem) { return problem.find("hung") != std::string::npos; }),
              1)
        << result.output;
}

// ---- Usage errors: a clear message on standard error, exit status 2, no table.

struct UsageCase {
    const char* name;
    std::vector<std::wstring> arguments;  // "{folder}" stands for the test's folder
    std::string message;
};

// A bare 32-bit DLL header: enough for the checker to tell the architecture.
std::string ThirtyTwoBitDllHeader() {
    std::string header(0x40, '\0');
    header[0] = 'M';
    header[1] = 'Z';
    header[0x3C] = 0x40;
    header += std::string("PE\0\0", 4);
    std::string fileHeader(20, '\0');
    fileHeader[0] = '\x4C';  // IMAGE_FILE_MACHINE_I386
    fileHeader[1] = '\x01';
    fileHeader[18] = '\x02';  // IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_32BIT_MACHINE | IMAGE_FILE_DLL
    fileHeader[19] = '\x21';
    return header + fileHeader;
}

void PrintTo(const UsageCase& value, std::ostream* out) { *out << value.name; }

class BrimlokCheckUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(BrimlokCheckUsage, ExitsTwoWithAMessage) {
    TempFolder folder;
    WriteFileBytes(folder.File(L"notes.txt"), "not a module\r\n");
    WriteFileBytes(folder.File(L"x86.dll"), ThirtyTwoBitDllHeader());
    std::vector<std::wstring> arguments = GetParam().arguments;
    for (std::wstring& argument : arguments) {
        if (std::size_t at = argument.find(L"{folder}"); at != std::wstring::npos) {
            argument.replace(at, 8, folder.Path());
        }
    }
    CheckerResult result = CheckerRun(arguments).Run();
    EXPECT_EQ(result.exitCode, 2u) << result.output << result.errors;
    EXPECT_NE(result.errors.find(GetParam().message), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("usage: brimlok-check [options] <path to Brimlok.dll>"), std::string::npos);
    EXPECT_EQ(result.output, "");
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, BrimlokCheckUsage,
    testing::Values(UsageCase{"NoArguments", {}, "no library to check was given"},
                    UsageCase{"UnknownOption", {L"--fast", STAND_IN_DLL}, "unknown option \"--fast\""},
                    UsageCase{"TwoLibraries", {STAND_IN_DLL, STAND_IN_MISSING_ENCFILE_DLL}, "give exactly one library"},
                    UsageCase{"MissingFile", {L"{folder}\\Brimlok.dll"}, "Brimlok.dll: no such file"},
                    UsageCase{"Folder", {L"{folder}"}, "is a folder, not a DLL"},
                    UsageCase{"NotAModule", {L"{folder}\\notes.txt"}, "is not a Windows module (no MZ header)"},
                    UsageCase{"Program", {BRIMLOK_CHECK_EXE}, "is a program, not a DLL"},
                    UsageCase{"ThirtyTwoBit", {L"{folder}\\x86.dll"}, "is built for x86 (32-bit)"},
                    UsageCase{"TimeoutZero",
                              {L"--timeout", L"0", STAND_IN_DLL},
                              "--timeout takes a whole number of seconds from 1 to 3600, not \"0\""},
                    UsageCase{"TimeoutNotANumber",
                              {L"--timeout", L"2s", STAND_IN_DLL},
                              "--timeout takes a whole number of seconds from 1 to 3600, not \"2s\""},
                    UsageCase{"TimeoutMissing", {STAND_IN_DLL, L"--timeout"}, "--timeout needs a number of seconds"},
                    UsageCase{"UnknownSection",
                              {L"--section", L"inputz", STAND_IN_DLL},
                              "--section: no section \"inputz\"; the five are contract, inputs, sequence, behaviour, "
                              "repeat"},
                    UsageCase{"UnknownInput", {L"--input", L"size-5", STAND_IN_DLL}, "--input: no input \"size-5\""}),
    CaseName<UsageCase>);

// The checker's own folder cannot be made: its failure, named with the folder it tried, exit status 2.
TEST(BrimlokCheckWorkFolder, ThatCannotBeMadeEndsTheRunWithAMessage) {
    TempFolder folder;
    const std::wstring missing = folder.File(L"missing\\deeper");
    CheckerResult result = CheckerRun({L"--work-dir", missing, STAND_IN_DLL}).Run();
    EXPECT_EQ(result.exitCode, 2u) << result.output << result.errors;
    EXPECT_NE(result.errors.find("brimlok-check: the check could not run: creating the checker's folder in " +
                                 ToUtf8(missing)),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(result.output, "");
}

// The checker's folder is its own choice, the same on every machine (not the
// user's temporary folder, whose path may hold a space), or the one --work-dir names.
TEST(BrimlokCheckWorkFolder, IsTheCheckersChoiceOrTheOneNamed) {
    TempFolder folder;
    EnvironmentVariables variables;
    // The toy library, which makes no window: in a full run the stand-in's children ended here with
    // X errors (BadWindow) as its drop helper made its window; alone the test passed either way.
    std::vector<std::wstring> arguments{L"--contract-only", L"--repeat", L"0", TOY_DLL};
    CheckerResult chosen = CheckerRun(arguments, variables).Run();
    EXPECT_EQ(chosen.exitCode, 0u) << chosen.output;
    EXPECT_NE(chosen.output.find("The checker's own temporary folder C:\\brimlok-check-work\\brimlok-check-"),
              std::string::npos)
        << chosen.output;
    arguments.insert(arguments.begin(), {L"--work-dir", folder.Path()});
    CheckerResult named = CheckerRun(arguments, variables).Run();
    RemoveDirectoryW(kVisitFolder);
    EXPECT_EQ(named.exitCode, 0u) << named.output;
    EXPECT_NE(named.output.find("The checker's own temporary folder " + ToUtf8(folder.Path()) + "\\brimlok-check-"),
              std::string::npos)
        << named.output;
}

}  // namespace
