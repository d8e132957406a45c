// One line of the script: what one call of an entry point does.
#pragma once

#include <cstddef>
#include <string>

enum class Action {
    Empty,          // succeed: a zero as first unit
    Untouched,      // succeed, buffer left as it came
    Fail,           // the text, terminated, cut to fit
    Unterminated,   // the text repeated over the whole buffer, no terminator
    Fill,           // count units of a digit pattern, then a terminator
    Overrun,        // capacity + count units: past the end on purpose
    Underrun,       // count units before the start, the nearest first
    Crash,          // a null pointer write
    Hang,           // never return, waiting without using the CPU
    CrashRead,      // read an address nothing is mapped at
    CrashWrite,     // write an address nothing is mapped at
    OverflowStack,  // recurse until the stack runs out
    Throw,          // a C++ exception out of the entry point
    Breakpoint,     // a breakpoint instruction
    DivideByZero,
    RaiseHeapCorruption,  // raise the heap's own exception for damage, 0xC0000374            // an integer division by
                          // zero
    File,                 // a file's bytes as the root path list
    Mkdir,                // create a directory
    Leak,                 // succeed, keeping one more resource of the kind named (text)
    HeapOverrunFreed,     // write count bytes past a heap block, then free it
    HeapOverrunKept,      // write count bytes past a heap block, and keep it
    OwnBox,               // show a box of the library's own (text), then succeed
    QuitFail,             // post a quit request, then fail with the text
    Leave,                // succeed, returning with the caller's state changed (text: what)
    ReportState,          // fail with the direction flag, MXCSR and x87 control word found on entry
    CrashOnThread,        // succeed; a thread of the library's crashes a second later
    CrashInWindowProcedure,  // succeed; the library's window procedure on the caller's dialog crashes next
    Broken,                  // the script could not be read: text says why
};

struct Step {
    Action action = Action::Empty;
    // The text of Fail, Unterminated, MessageBox, QuitFail and Broken, the path of File and Mkdir, the kind of
    // Leak and Leave.
    std::wstring text;
    std::size_t count = 0;
};
