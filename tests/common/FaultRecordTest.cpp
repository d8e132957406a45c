// A fault captured in the handler: the record's fields, the frames walked
// from its context, and a walk that stops cleanly at a stack it cannot read.
#include "FaultCatcher.h"
#include "FaultLibrary.h"
#include "common/FaultRecord.h"
#include "common/FaultSymbols.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(FaultRecord, KeepsTheExceptionAndTheFramesDownThroughTheCaller) {
    FaultLibrary library(FaultLibrary::Build::Stripped);
    ASSERT_NE(library.Module(), nullptr);
    FaultRecord fault;
    ASSERT_TRUE(library.Fault("FaultAccess", fault));
    EXPECT_EQ(fault.code, 0xC0000005u);
    ASSERT_EQ(fault.parameterCount, 2u);
    EXPECT_EQ(fault.parameters[0], 1u);  // a write
    EXPECT_EQ(fault.parameters[1], 0x10u);
    EXPECT_EQ(fault.frames[0], fault.address);
    ModuleRange range = ModuleRange::Of(library.Module());
    ModuleRange self = ModuleRange::Of(GetModuleHandleW(nullptr));
    // The faulting function, the export, then this program's own frames.
    ASSERT_GE(fault.frameCount, 4);
    EXPECT_TRUE(range.Contains(fault.frames[0]));
    EXPECT_TRUE(range.Contains(fault.frames[1]));
    EXPECT_TRUE(self.Contains(fault.frames[2]));
    // The return address into the export, a few instructions after its start.
    std::ptrdiff_t intoExport =
        static_cast<const char*>(fault.frames[1]) - reinterpret_cast<const char*>(library.Export("FaultAccess"));
    EXPECT_GT(intoExport, 0);
    EXPECT_LT(intoExport, 64);
}

TEST(FaultRecord, StopsTheWalkAtAStackItCannotRead) {
    FaultLibrary library(FaultLibrary::Build::Lines);
    ASSERT_NE(library.Module(), nullptr);
    void* noAccess = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(noAccess, nullptr);
    const std::uintptr_t stackPointers[] = {0, 0x10, reinterpret_cast<std::uintptr_t>(noAccess) + 64,
                                            ~std::uintptr_t{0} - 64};
    EXCEPTION_RECORD record{};
    record.ExceptionCode = 0xC0000005;
    for (std::uintptr_t stackPointer : stackPointers) {
        SCOPED_TRACE(stackPointer);
        CONTEXT context{};
        // Inside a function with unwind data, and in a leaf: both read the stack.
        for (auto code :
             {reinterpret_cast<std::uintptr_t>(library.Export("FaultAccess")) + 4, std::uintptr_t{0x1000}}) {
            context.Rip = code;
            context.Rsp = stackPointer;
            context.Rbp = stackPointer;
            record.ExceptionAddress = reinterpret_cast<void*>(code);
            FaultRecord fault;
            CaptureFault(record, context, fault);
            EXPECT_EQ(fault.frameCount, 1);
            EXPECT_EQ(fault.frames[0], reinterpret_cast<const void*>(code));
        }
    }
    VirtualFree(noAccess, 0, MEM_RELEASE);
}
