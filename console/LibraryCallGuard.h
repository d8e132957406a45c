// Every call into the library goes through here: the buffers it is handed
// lie against inaccessible pages, an exception that leaves the library is
// caught around that one call, what the call left changed in the caller is
// put back, and the user is told exactly what happened.
#pragma once

#include "CalleeBuffer.h"
#include "GuardedCall.h"
#include "common/FaultSymbols.h"
#include "library/EntryPoints.h"

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

class LibraryCallGuard {
public:
    // The library whose entry points are called: its unloading is watched for.
    void Watch(HMODULE library);
    // False once the library was found unloaded after one of its calls.
    bool IsLibraryLoaded() const { return m_library != nullptr; }

    // The entry point running now, while the library dispatches window
    // messages during its call; null between calls.
    const char* Running() const { return m_running; }
    // A command that reached the console during a call: not carried out; the
    // user is told once the call has returned.
    void Refuse(std::wstring command);

    // Calls the entry point with the arguments; true when the library returned
    // normally. False when it did not, or wrote before a buffer's start: what
    // the buffers hold is then no outcome. Whatever else was wrong (a fault,
    // the caller's state changed, a damaged heap, a quit request, commands
    // refused meanwhile, the library gone) is told in one framework box.
    template <class Result, class... Parameters, class... Arguments>
    bool Run(brimlok::EntryPoint entryPoint, std::initializer_list<CalleeBuffer> buffers,
             Result (*function)(Parameters...), Arguments... arguments) {
        static_assert(sizeof...(Parameters) == sizeof...(Arguments) && sizeof...(Parameters) <= 3,
                      "the guard frame passes up to three arguments");
        LibraryCall call{reinterpret_cast<const void*>(function), {Word(static_cast<Parameters>(arguments))...}};
        return Run(entryPoint, buffers, call);
    }

private:
    template <class Value>
    static ULONG_PTR Word(Value value) {
        if constexpr (std::is_pointer_v<Value>) {
            return reinterpret_cast<ULONG_PTR>(value);
        } else {
            return static_cast<ULONG_PTR>(static_cast<LONG_PTR>(value));
        }
    }

    bool Run(brimlok::EntryPoint entryPoint, std::initializer_list<CalleeBuffer> buffers, const LibraryCall& call);
    // The lines of the report, each ending in a line break; empty when all was well.
    std::wstring FaultLines(const std::wstring& entryPoint, std::initializer_list<CalleeBuffer> buffers,
                            const FaultRecord& fault);
    static void ReadExceptionText(CxxExceptionSnapshot& exception);
    static void ReadExceptionTextOf(CxxExceptionSnapshot* exception);
    static std::wstring SentinelLines(const std::wstring& entryPoint, std::initializer_list<CalleeBuffer> buffers);
    std::wstring HeapLines(const std::wstring& entryPoint);
    static std::wstring QuitLines(const std::wstring& entryPoint);
    std::wstring UnloadLines(const std::wstring& entryPoint);
    std::wstring RefusalLines(const std::wstring& entryPoint);

    HMODULE m_library = nullptr;
    ModuleRange m_range;  // where the library's code lay when it was loaded
    const char* m_running = nullptr;
    bool m_heapDamaged = false;
    std::wstring m_refused;  // the commands refused during the running call, "“删除加密区”、…"
};
