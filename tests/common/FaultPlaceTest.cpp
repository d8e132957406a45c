// A fault named in the library's own terms: the faulting function and its
// line where the library has line tables, the export and offset where it is
// stripped, the frames below down to the export, and a software exception
// placed at the library's own call of the raise or the throw.
#include "FaultCatcher.h"
#include "FaultLibrary.h"
#include "common/FaultSymbols.h"
#include "common/FaultText.h"
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct PlaceCase {
    FaultLibrary::Build build;
    const char* entryPoint;
    DWORD code;
    // With line tables: the faulting function, and the marks of the two lines.
    const wchar_t* function;
    const char* faultMark;
    const char* callMark;
};

constexpr auto kLines = FaultLibrary::Build::Lines;
constexpr auto kStripped = FaultLibrary::Build::Stripped;

const PlaceCase kPlaceCases[] = {
    {kLines, "FaultAccess", 0xC0000005, L"faultlib::WriteThrough", "access", "access-call"},
    {kLines, "FaultCallNull", 0xC0000005, L"faultlib::CallThrough", "call-null", "call-null-call"},
    {kLines, "FaultRaise", 0xE0424C4B, L"faultlib::RaiseSoftware", "raise", "raise-call"},
    {kLines, "FaultThrowStd", 0x20474343, L"faultlib::ThrowStd", "throw-std", "throw-std-call"},
    {kLines, "FaultThrowPlain", 0x20474343, L"faultlib::ThrowPlain", "throw-plain", "throw-plain-call"},
    {kLines, "FaultThrowMsvc", 0xE06D7363, L"faultlib::ThrowMsvcStyle", "raise-msvc", "raise-msvc-call"},
    {kStripped, "FaultAccess", 0xC0000005, nullptr, nullptr, nullptr},
    {kStripped, "FaultRaise", 0xE0424C4B, nullptr, nullptr, nullptr},
    {kStripped, "FaultThrowMsvc", 0xE06D7363, nullptr, nullptr, nullptr},
};

bool StartsWith(const std::wstring& text, const std::wstring& prefix) { return text.rfind(prefix, 0) == 0; }

bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::wstring Widen(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// " (FaultLibrary.cpp:42)" for the line that carries the mark.
std::wstring LineSuffix(const char* mark) {
    unsigned line = FaultLibrary::SourceLine(mark);
    EXPECT_NE(line, 0u) << mark;
    return L" (FaultLibrary.cpp:" + DecimalText(line) + L")";
}

FaultPlace Named(const FaultLibrary& library, const char* entryPoint, FaultRecord& fault) {
    EXPECT_TRUE(library.Fault(entryPoint, fault));
    ScrubStack();
    return NameFaultPlace(fault, ModuleRange::Of(library.Module()));
}

// Reads through a pointer the compiler cannot see is invalid.
int ReadNowhere() {
    volatile std::uintptr_t address = 0x20;
    return *reinterpret_cast<volatile int*>(address);
}

}  // namespace

TEST(FaultPlace, NamesTheFaultAndTheFramesBelowItInTheLibrarysTerms) {
    for (const PlaceCase& test : kPlaceCases) {
        FaultLibrary library(test.build);
        SCOPED_TRACE(library.FileName() + L" " + Widen(test.entryPoint));
        ASSERT_NE(library.Module(), nullptr);
        FaultRecord fault;
        FaultPlace named = Named(library, test.entryPoint, fault);
        EXPECT_EQ(fault.code, test.code);
        ASSERT_FALSE(named.frames.empty()) << named.place;
        // Down to the export the test called, and no further.
        EXPECT_TRUE(StartsWith(named.frames.back(), Widen(test.entryPoint) + L"+0x")) << named.frames.back();
        if (test.function != nullptr) {
            EXPECT_TRUE(StartsWith(named.place, test.function)) << named.place;
            EXPECT_TRUE(EndsWith(named.place, LineSuffix(test.faultMark))) << named.place;
            ASSERT_EQ(named.frames.size(), 1u);
            EXPECT_TRUE(EndsWith(named.frames[0], LineSuffix(test.callMark))) << named.frames[0];
        } else {
            // The faulting function is not exported: named by module and offset, not after the export before it.
            EXPECT_TRUE(StartsWith(named.place, library.FileName() + L"+0x")) << named.place;
            ASSERT_EQ(named.frames.size(), 1u);
        }
    }
}

TEST(FaultPlace, PlacesAThrowOfAStrippedLibraryInsideIt) {
    FaultLibrary library(kStripped);
    ASSERT_NE(library.Module(), nullptr);
    FaultRecord fault;
    FaultPlace named = Named(library, "FaultThrowStd", fault);
    // Its throw machinery has no names left, so the place is in the machinery, but in the library.
    EXPECT_TRUE(StartsWith(named.place, library.FileName() + L"+0x")) << named.place;
    ASSERT_FALSE(named.frames.empty());
    EXPECT_TRUE(StartsWith(named.frames.back(), L"FaultThrowStd+0x")) << named.frames.back();
}

TEST(FaultPlace, IsTheBlockTheFaultBoxShows) {
    FaultLibrary library(kLines);
    ASSERT_NE(library.Module(), nullptr);
    FaultRecord fault;
    ASSERT_TRUE(library.Fault("FaultAccess", fault));
    std::wstring text = FaultPlaceText(fault, ModuleRange::Of(library.Module()));
    std::wstring expected = L"位置：faultlib::WriteThrough";
    EXPECT_TRUE(StartsWith(text, expected)) << text;
    std::wstring frames = LineSuffix("access") + L"\n调用栈：\n    FaultAccess+0x";
    EXPECT_NE(text.find(frames), std::wstring::npos) << text;
    EXPECT_TRUE(EndsWith(text, LineSuffix("access-call") + L"\n")) << text;
    EXPECT_EQ(text.find(L"C++"), std::wstring::npos) << text;
}

TEST(FaultPlace, NamesOnlyTheFirstFrameWhenTheWalkNeverEntersTheLibrary) {
    // A fault of this program's own, reported for the fault library: nothing of it lies inside.
    FaultLibrary library(kLines);
    ASSERT_NE(library.Module(), nullptr);
    FaultRecord fault;
    FaultCatcher catcher;
    ASSERT_TRUE(catcher.Run(&ReadNowhere, fault));
    FaultPlace named = NameFaultPlace(fault, ModuleRange::Of(library.Module()));
    EXPECT_TRUE(StartsWith(named.place, L"common-tests.exe+0x")) << named.place;
    EXPECT_EQ(named.place, CodeLocation(fault.frames[0]));
}

TEST(FaultText, NamesTheCommonExceptionsOfALibrary) {
    struct NameCase {
        DWORD code;
        const wchar_t* name;
    };
    const NameCase cases[] = {
        {0xC0000374, L"堆已损坏"},       {0xC0000409, L"栈缓冲区溢出"},       {0xC000008F, L"浮点结果不精确"},
        {0xC0000090, L"浮点无效运算"},   {0xC000008D, L"浮点非规格化操作数"}, {0xC0000092, L"浮点栈检查失败"},
        {0xC0000025, L"不可继续的异常"}, {0xC0000026, L"无效的异常处置"},     {0xC0000420, L"断言失败"},
        {0xC0000017, L"内存不足"},       {0xC00002B4, L"多个浮点异常"},       {0xC00002B5, L"多个浮点陷阱"},
        {0xC0000602, L"快速失败"},       {0xE0424C4B, L"未知异常"},
    };
    for (const NameCase& test : cases) {
        SCOPED_TRACE(test.code);
        EXPECT_EQ(ExceptionName(test.code), test.name);
    }
}

namespace {

struct OverflowRun {
    const FaultLibrary* library;
    FaultRecord fault;
    bool faulted = false;
};

constexpr std::size_t kOverflowRoom = 64 * 1024;

// Commits the stack down to near its bottom, page by page, as a deep call would.
__attribute__((noinline)) void CommitStack() {
    volatile char block[1536 * 1024];
    block[0] = 1;
    block[sizeof block - 1] = block[0];
}

// On a thread of its own, whose stack ends with it; with room kept below the
// overflow for the handler, as the console's guard keeps it: Wine keeps none
// (it raises the overflow with the little stack left and ends the thread when
// that is too little: tried), and SetThreadStackGuarantee changes nothing there.
DWORD WINAPI OverflowThread(void* parameter) {
    auto* run = static_cast<OverflowRun*>(parameter);
    CommitStack();
    volatile char marker = 0;
    MEMORY_BASIC_INFORMATION stack{};
    VirtualQuery(const_cast<char*>(&marker), &stack, sizeof stack);
    DWORD previous = 0;
    VirtualProtect(static_cast<char*>(stack.AllocationBase) + kOverflowRoom, 4096, PAGE_READWRITE | PAGE_GUARD,
                   &previous);
    run->faulted = run->library->Fault("FaultOverflow", run->fault);
    return 0;
}

}  // namespace

TEST(FaultPlace, NamesAStackOverflowFromTheLittleStackLeft) {
    FaultLibrary library(kLines);
    ASSERT_NE(library.Module(), nullptr);
    OverflowRun run{&library, {}};
    UniqueKernelHandle thread(
        CreateThread(nullptr, 2 << 20, &OverflowThread, &run, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_EQ(WaitForSingleObject(thread.get(), 30000), WAIT_OBJECT_0);
    ASSERT_TRUE(run.faulted);
    EXPECT_EQ(run.fault.code, 0xC00000FDu);
    EXPECT_EQ(run.fault.frameCount, FaultRecord::kMaxFrames);
    FaultPlace named = NameFaultPlace(run.fault, ModuleRange::Of(library.Module()));
    EXPECT_TRUE(StartsWith(named.place, L"faultlib::Recurse")) << named.place;
    // The eight frames shown are the recursion's; the export lies far below them.
    ASSERT_EQ(named.frames.size(), 8u);
    for (const std::wstring& frame : named.frames) {
        EXPECT_TRUE(StartsWith(frame, L"faultlib::Recurse+0x")) << frame;
        EXPECT_TRUE(EndsWith(frame, LineSuffix("recurse"))) << frame;
    }
}
