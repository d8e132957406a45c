// The stand-in's script actions, its call log and its exports, called in-process.
#include "StandInLibrary.h"
#include "TestPaths.h"
#include "common/Utf8.h"
#include "library/EntryPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace std::literals;

namespace {

// Small buffers keep the expected contents readable: 8 units the library may
// use, then 4 it must leave alone.
constexpr std::int32_t kCapacity = 8;
// Four guard units past the capacity: any write beyond the capacity the call is told shows up as a
// changed '#' in the guard.
constexpr std::size_t kGuard = 4;

using ErrorTextCall = std::function<void(const StandInLibrary&, wchar_t*, std::int32_t)>;

// Pairs an exported name with a call that hands that entry point a buffer and its capacity; the
// same name starts the script lines that steer it.
struct ErrorTextEntryPoint {
    const char* name;
    ErrorTextCall call;
};

// The five entry points that take a wide error-text buffer and a capacity, built once in a
// function-local static; the two file entry points also get a fixed path.
const std::vector<ErrorTextEntryPoint>& ErrorTextEntryPoints() {
    static const std::vector<ErrorTextEntryPoint> entryPoints{
        {"Brimlok_CreateSafeBox",
         [](const StandInLibrary& l, wchar_t* b, std::int32_t c) {
             auto call = STAND_IN_ENTRY(l, Brimlok_CreateSafeBox);
             call(b, c);
         }},
        {"Brimlok_CreateJunction",
         [](const StandInLibrary& l, wchar_t* b, std::int32_t c) {
             auto call = STAND_IN_ENTRY(l, Brimlok_CreateJunction);
             call(b, c);
         }},
        {"Brimlok_EncFile",
         [](const StandInLibrary& l, wchar_t* b, std::int32_t c) {
             auto call = STAND_IN_ENTRY(l, Brimlok_EncFile);
             call(L"C:\\a", b, c);
         }},
        {"Brimlok_DecFile",
         [](const StandInLibrary& l, wchar_t* b, std::int32_t c) {
             auto call = STAND_IN_ENTRY(l, Brimlok_DecFile);
             call(L"C:\\a", b, c);
         }},
        {"Brimlok_DeleteSafebox",
         [](const StandInLibrary& l, wchar_t* b, std::int32_t c) {
             auto call = STAND_IN_ENTRY(l, Brimlok_DeleteSafebox);
             call(b, c);
         }},
    };
    return entryPoints;
}

// The whole buffer, guard included, after one call on a buffer full of '#'.
std::wstring AfterCall(const ErrorTextEntryPoint& entryPoint, const StandInLibrary& library) {
    // The buffer holds capacity plus guard units but the call is told only kCapacity, so the
    // comparison sees whether the guard was touched.
    std::wstring buffer(kCapacity + kGuard, L'#');
    entryPoint.call(library, buffer.data(), kCapacity);
    return buffer;
}

struct ErrorTextCase {
    std::string action;  // the script line after the entry point's name
    std::wstring_view expected;
};

TEST(StandInErrorText, EachActionWritesWhatItSaysAndNoMore) {
    // Worked cases at capacity 8: "empty" writes just a terminator and "untouched" writes nothing;
    // "fail abcdefghij" and "fill 50" keep 7 units plus the terminator; "unterminated xyz" fills
    // all 8 with no terminator; only "overrun 2" writes past the capacity, two units into the
    // guard.
    const ErrorTextCase cases[] = {
        // clang-format off
        {"empty", L"\0#######" L"####"sv},
        {"untouched", L"########" L"####"sv},
        {"fail 加密失败", L"加密失败\0###" L"####"sv},
        {"fail  leading space kept", L" leadin\0" L"####"sv},
        {"fail abcdefghij", L"abcdefg\0" L"####"sv},
        {"unterminated xyz", L"xyzxyzxy" L"####"sv},
        {"fill 3", L"012\0####" L"####"sv},
        {"fill 7", L"0123456\0" L"####"sv},
        {"fill 50", L"0123456\0" L"####"sv},
        {"overrun 2", L"01234567" L"89##"sv},
        // clang-format on
    };
    for (const ErrorTextEntryPoint& entryPoint : ErrorTextEntryPoints()) {
        for (const ErrorTextCase& testCase : cases) {
            SCOPED_TRACE(std::string(entryPoint.name) + " " + testCase.action);
            TempFolder folder;
            // A fresh folder and library for each case with a one-line script, so no earlier case
            // has used up that line.
            StandInLibrary library(folder, std::string(entryPoint.name) + " " + testCase.action + "\n");
            EXPECT_EQ(AfterCall(entryPoint, library), testCase.expected);
        }
    }
}

TEST(StandInErrorText, FillOfCapacityLessOneFillsTheConsoleBufferToTheEnd) {
    TempFolder folder;
    StandInLibrary library(folder, "Brimlok_DeleteSafebox fill 1023\n");
    // The buffer is exactly kErrorTextCapacity units, 1024 as the log test shows, with no guard.
    std::wstring buffer(brimlok::kErrorTextCapacity, L'#');
    STAND_IN_ENTRY(library, Brimlok_DeleteSafebox)(buffer.data(), brimlok::kErrorTextCapacity);
    // "fill 1023" writes 1023 digits and then the terminator in the last unit; index i holds the
    // digit i mod 10, so units 1010 to 1022 read "0123456789012".
    EXPECT_EQ(buffer.find(L'\0'), 1023u);
    EXPECT_EQ(buffer.substr(1010, 13), L"0123456789012");
}

// Each script here gives no usable line to the entry points called, so every call writes only a
// terminator at index 0, as "empty" does.
TEST(StandInErrorText, WithoutScriptEverythingBehavesAsEmpty) {
    struct NoScriptCase {
        const char* name;
        std::optional<std::string> script;
    } cases[] = {
        {"no variable", std::nullopt},
        {"empty file", ""},
        {"only comments and blank lines", "# Brimlok_CreateSafeBox fail commented out\n\n   \n"},
        {"lines for another entry point", "Brimlok_GetRootPathList overrun 5\n"},
        // Valid lines, or every call would report the script as broken; never called here, so nothing hangs or dies.
        {"crash and hang for the other kinds of buffer",
         "Brimlok_GetRootPathList hang\nBrimlok_CreateVisitJunctionDirectory hang\n"
         "Brimlok_GetRootPathList crash\nBrimlok_CreateVisitJunctionDirectory crash\n"},
    };
    for (const NoScriptCase& testCase : cases) {
        for (const ErrorTextEntryPoint& entryPoint : ErrorTextEntryPoints()) {
            SCOPED_TRACE(std::string(testCase.name) + ", " + entryPoint.name);
            TempFolder folder;
            // A null script means the library is set up with no script variable at all.
            StandInLibrary library(folder, testCase.script);
            EXPECT_EQ(AfterCall(entryPoint, library),
                      L"\0#######"
                      L"####"sv);
        }
    }
}

TEST(StandInErrorText, ScriptVariableNamingAMissingFileBehavesAsEmpty) {
    TempFolder folder;
    StandInLibrary library(folder, std::nullopt);
    // The library is built without a script and the variable is then pointed at a file that does
    // not exist; the call still behaves as "empty".
    SetEnvironmentVariableW(standin::kScriptVariable, folder.File(L"none.txt").c_str());
    EXPECT_EQ(AfterCall(ErrorTextEntryPoints().front(), library),
              L"\0#######"
              L"####"sv);
}

// The byte order mark, CRLF endings, comment, blank line and extra spaces before "empty" are all
// accepted, and each entry point keeps its own place in the script.
TEST(StandInScript, LinesOfOneEntryPointAreUsedInOrderAndTheLastRepeats) {
    TempFolder folder;
    // A byte order mark and CRLF, as a Windows editor saves it; other entry points' lines interleaved.
    StandInLibrary library(folder,
                           "\xEF\xBB\xBF# sequence\r\n"
                           "Brimlok_DeleteSafebox fail first\r\n"
                           "Brimlok_CreateSafeBox fail other\r\n"
                           "\r\n"
                           "Brimlok_DeleteSafebox   empty\r\n"
                           "Brimlok_DeleteSafebox fail third\r\n");
    auto deleteArea = STAND_IN_ENTRY(library, Brimlok_DeleteSafebox);
    auto createArea = STAND_IN_ENTRY(library, Brimlok_CreateSafeBox);
    std::vector<std::wstring> seen;
    for (int call = 0; call < 4; ++call) {
        std::wstring buffer(kCapacity, L'#');
        deleteArea(buffer.data(), kCapacity);
        // Keeps the text up to the terminator, so the "empty" call is recorded as an empty string.
        seen.push_back(buffer.substr(0, buffer.find(L'\0')));
        // A call to another entry point between the second and third calls must not move this
        // entry point on to its next line.
        if (call == 1) createArea(buffer.data(), kCapacity);
    }
    // The fourth call finds no further line for this entry point and repeats the last one,
    // "third".
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"first", L"", L"third", L"third"}));
}

TEST(StandInScript, ABadLineMakesEveryCallReportIt) {
    // Each line is wrong in its own way: names and actions are case-sensitive, counts must be
    // non-negative numbers, "fail" needs text, "empty" and "hang" take nothing after them, and
    // "file", "mkdir" and "fail" belong only to entry points whose buffer kind takes them.
    const std::string badLines[] = {
        "Brimlok_CreateSafebox fail wrong case of the name",
        "Brimlok_CreateSafeBox explode",
        "Brimlok_CreateSafeBox fill many",
        "Brimlok_CreateSafeBox fill -1",
        "Brimlok_CreateSafeBox fail",
        "Brimlok_CreateSafeBox empty now",
        "Brimlok_CreateSafeBox hang forever",
        "Brimlok_CreateSafeBox Hang",
        "Brimlok_CreateSafeBox file C:\\list.txt",
        "Brimlok_CreateSafeBox mkdir C:\\dir",
        "Brimlok_GetRootPathList fail text",
        "Brimlok_CreateSafeBox fail \xC3\x28",
    };
    for (const std::string& badLine : badLines) {
        SCOPED_TRACE(badLine);
        TempFolder folder;
        StandInLibrary library(folder, "Brimlok_DeleteSafebox fail first\n" + badLine + "\n");
        std::wstring buffer(200, L'#');
        STAND_IN_ENTRY(library, Brimlok_DeleteSafebox)(buffer.data(), 200);
        // Only the 30-unit prefix with the line number is compared, not the wording that follows
        // it.
        EXPECT_EQ(buffer.substr(0, 30), L"BrimlokStandIn script line 2: ");
    }
}

// The same actions on the narrow char buffer: an empty script line behaves as "empty", and
// "overrun 3" writes 11 digits, three past capacity 8, leaving the last guard byte as '#'.
TEST(StandInRootPathList, ActionsWriteWhatTheySayAndNoMore) {
    const struct {
        const char* line;
        std::string_view expected;
    } cases[] = {
        // clang-format off
        {"", "\0#######" "####"sv},
        {"Brimlok_GetRootPathList empty", "\0#######" "####"sv},
        {"Brimlok_GetRootPathList overrun 3", "01234567" "890#"sv},
        // clang-format on
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.line);
        TempFolder folder;
        StandInLibrary library(folder, std::string(testCase.line) + "\n");
        std::string buffer(kCapacity + kGuard, '#');
        STAND_IN_ENTRY(library, Brimlok_GetRootPathList)(buffer.data(), kCapacity);
        EXPECT_EQ(buffer, testCase.expected);
    }
}

TEST(StandInRootPathList, FileActionCopiesAtMostCapacityBytesAndTerminatesWhenThereIsRoom) {
    // File bytes run from 1 to 254, so 0xFF in the buffer can only mean a byte the call left
    // alone.
    constexpr char kUntouched = '\xFF';
    const struct {
        std::size_t fileSize;
        std::int32_t capacity;
    } cases[] = {
        {0, 16},
        {5, 16},
        {15, 16},
        {16, 16},
        {20, 16},
        {brimlok::kRootPathListCapacity - 1, brimlok::kRootPathListCapacity},
        {brimlok::kRootPathListCapacity, brimlok::kRootPathListCapacity},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE("file of " + std::to_string(testCase.fileSize) + " bytes, capacity " +
                     std::to_string(testCase.capacity));
        // Bytes 1 to 254, beyond ASCII too: copied raw, never mistaken for a terminator or the fill.
        std::string content(testCase.fileSize, '\0');
        for (std::size_t index = 0; index < content.size(); ++index)
            content[index] = static_cast<char>(1 + index % 254);
        TempFolder folder;
        // A non-ASCII file name, passed in the script as UTF-8, so the path must survive that
        // conversion.
        std::wstring list = WriteFileBytes(folder.File(L"根目录列表.bin"), content);
        StandInLibrary library(folder, "Brimlok_GetRootPathList file " + ToUtf8(list) + "\n");
        auto capacity = static_cast<std::size_t>(testCase.capacity);
        std::string buffer(capacity + kGuard, kUntouched);
        STAND_IN_ENTRY(library, Brimlok_GetRootPathList)(buffer.data(), testCase.capacity);

        // Worked: a 20-byte file at capacity 16 copies 16 bytes with no terminator and leaves the
        // guard alone; a 15-byte file copies 15 and puts the terminator at index 15.
        std::size_t copied = std::min(testCase.fileSize, capacity);
        EXPECT_EQ(buffer.substr(0, copied), content.substr(0, copied));
        std::string rest(buffer.size() - copied, kUntouched);
        // The terminator is written only when the copy left room for it inside the capacity.
        if (copied < capacity) rest[0] = '\0';
        EXPECT_EQ(buffer.substr(copied), rest);
    }
}

TEST(StandInRootPathList, FileActionOnAMissingFileSaysSo) {
    TempFolder folder;
    StandInLibrary library(folder, "Brimlok_GetRootPathList file " + ToUtf8(folder.File(L"none.bin")) + "\n");
    std::string buffer(200, '#');
    STAND_IN_ENTRY(library, Brimlok_GetRootPathList)(buffer.data(), 200);
    // The failure text is written into the list buffer itself and is terminated within its 200
    // bytes.
    EXPECT_EQ(buffer.substr(0, 28), "BrimlokStandIn: cannot read ");
    EXPECT_NE(buffer.find('\0'), std::string::npos);
}

TEST(StandInVisitDirectory, MkdirCreatesTheDirectoryAndEmptyDoesNothing) {
    TempFolder folder;
    // The directory name holds a space and non-ASCII characters, so the path must pass through the
    // script unsplit.
    std::wstring visit = folder.File(L"访客 目录");
    StandInLibrary library(folder,
                           "Brimlok_CreateVisitJunctionDirectory empty\n"
                           "Brimlok_CreateVisitJunctionDirectory mkdir " +
                               ToUtf8(visit) + "\n");
    auto createVisitDirectory = STAND_IN_ENTRY(library, Brimlok_CreateVisitJunctionDirectory);
    // The first call uses the "empty" line and must create nothing; only the second, using
    // "mkdir", creates the directory.
    createVisitDirectory();
    EXPECT_FALSE(std::filesystem::exists(visit));
    createVisitDirectory();
    EXPECT_TRUE(std::filesystem::is_directory(visit));
}

TEST(StandInLog, EveryCallAppendsOneLineWithWhatItWasHanded) {
    TempFolder folder;
    // The failure written by the first call must not change what its own line says.
    StandInLibrary library(folder, "Brimlok_CreateSafeBox fail area\n");
    std::wstring zeroed(kCapacity, L'\0');
    std::wstring lastUnitSet(kCapacity, L'\0');
    lastUnitSet.back() = L'x';
    std::string list(16, '\0');

    STAND_IN_ENTRY(library, Brimlok_CreateSafeBox)(zeroed.data(), kCapacity);
    STAND_IN_ENTRY(library, Brimlok_CreateJunction)(zeroed.data(), kCapacity);
    STAND_IN_ENTRY(library, Brimlok_DeleteSafebox)(lastUnitSet.data(), kCapacity);
    std::wstring buffer(brimlok::kErrorTextCapacity, L'\0');
    STAND_IN_ENTRY(library, Brimlok_EncFile)(L"C:\\目录\\a b.txt", buffer.data(), brimlok::kErrorTextCapacity);
    STAND_IN_ENTRY(library, Brimlok_DecFile)(L"", buffer.data(), brimlok::kErrorTextCapacity);
    STAND_IN_ENTRY(library, Brimlok_CreateVisitJunctionDirectory)();
    STAND_IN_ENTRY(library, Brimlok_GetRootPathList)(list.data(), 16);
    // Setting the last byte makes the same buffer log 0 on the next call.
    list[15] = 'x';
    STAND_IN_ENTRY(library, Brimlok_GetRootPathList)(list.data(), 16);

    // Each line is the name, the capacity, and 1 if every unit of the buffer was zero on entry or
    // 0 otherwise; the second call gets the buffer the first filled with "area", the third one
    // with only its last unit set, and EncFile writes just a terminator so DecFile still logs 1.
    // Calls without a buffer log "-" for both fields, and the file calls add the path, empty
    // included.
    EXPECT_EQ(library.LogLines(), (std::vector<std::string>{
                                      "Brimlok_CreateSafeBox\t8\t1",
                                      "Brimlok_CreateJunction\t8\t0",
                                      "Brimlok_DeleteSafebox\t8\t0",
                                      "Brimlok_EncFile\t1024\t1\tC:\\目录\\a b.txt",
                                      "Brimlok_DecFile\t1024\t1\t",
                                      "Brimlok_CreateVisitJunctionDirectory\t-\t-",
                                      "Brimlok_GetRootPathList\t16\t1",
                                      "Brimlok_GetRootPathList\t16\t0",
                                  }));
}

TEST(StandInExports, EachBuildExportsItsEntryPointsByExactName) {
    TempFolder folder;
    const struct {
        const wchar_t* dll;
        const char* missing;
    } builds[] = {{testpaths::kStandInDll, nullptr}, {testpaths::kStandInMissingEncFileDll, "Brimlok_EncFile"}};
    for (const auto& build : builds) {
        StandInLibrary library(folder, std::nullopt, build.dll);
        for (const brimlok::EntryPointInfo& info : brimlok::kEntryPoints) {
            const char* name = info.name.data();  // a literal: null-terminated
            SCOPED_TRACE(name);
            // Every listed entry point must be found, except the one this build lacks.
            bool expected = build.missing == nullptr || std::string_view(name) != build.missing;
            EXPECT_EQ(library.FindOrNull(name) != nullptr, expected);
        }
        // A name differing only in case must never resolve: exports are matched by exact name.
        EXPECT_EQ(library.FindOrNull("Brimlok_CreateSafebox"), nullptr);
    }
}

}  // namespace
