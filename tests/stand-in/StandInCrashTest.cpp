// The "crash" action, in a child process: the call is logged first, then the
// process dies of an access violation.
#include "ChildTest.h"
#include "StandInLibrary.h"
#include "TestPaths.h"
#include "common/EnvironmentVariable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kCallVariable[] = L"STAND_IN_TEST_CALL";
constexpr char kChildTest[] = "StandInCrashChild.DISABLED_CallTheEntryPointTheParentNames";

// Called straight from the thread's own code: an access violation inside a
// window procedure is swallowed by the system, and the process would go on.
TEST(StandInCrashChild, DISABLED_CallTheEntryPointTheParentNames) {
    UniqueModule library(LoadLibraryW(testpaths::kStandInDll));
    ASSERT_TRUE(library);
    std::wstring call = EnvironmentVariable(kCallVariable);
    wchar_t errorText[16] = {};
    char list[16] = {};
    FARPROC found = GetProcAddress(library.get(), std::string(call.begin(), call.end()).c_str());
    ASSERT_NE(found, nullptr);
    auto entry = reinterpret_cast<void (*)()>(found);
    if (call == L"Brimlok_CreateVisitJunctionDirectory") {
        reinterpret_cast<decltype(&Brimlok_CreateVisitJunctionDirectory)>(entry)();
    } else if (call == L"Brimlok_GetRootPathList") {
        reinterpret_cast<decltype(&Brimlok_GetRootPathList)>(entry)(list, 16);
    } else {
        reinterpret_cast<decltype(&Brimlok_CreateJunction)>(entry)(errorText, 16);
    }
    ADD_FAILURE() << "the call returned";
}

TEST(StandInCrash, LogsTheCallThenDiesOfAnAccessViolation) {
    // One entry point for each kind of buffer: each kind has its own crash path.
    const char* const entryPoints[] = {"Brimlok_CreateJunction", "Brimlok_GetRootPathList",
                                       "Brimlok_CreateVisitJunctionDirectory"};
    for (const char* entryPoint : entryPoints) {
        SCOPED_TRACE(entryPoint);
        TempFolder folder;
        std::wstring script = WriteFileBytes(folder.File(L"script.txt"), std::string(entryPoint) + " crash\n");
        std::wstring log = folder.File(L"calls.log");
        std::string name(entryPoint);
        SetEnvironmentVariableW(standin::kScriptVariable, script.c_str());
        SetEnvironmentVariableW(standin::kLogVariable, log.c_str());
        SetEnvironmentVariableW(kCallVariable, std::wstring(name.begin(), name.end()).c_str());
        DWORD exitCode = RunChildTest(kChildTest, 60000);
        SetEnvironmentVariableW(standin::kScriptVariable, nullptr);
        SetEnvironmentVariableW(standin::kLogVariable, nullptr);
        SetEnvironmentVariableW(kCallVariable, nullptr);

        EXPECT_EQ(exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
        std::ifstream file{std::filesystem::path(log), std::ios::binary};
        std::string line;
        std::getline(file, line);
        EXPECT_EQ(line.substr(0, name.size() + 1), name + "\t");
    }
}

}  // namespace
