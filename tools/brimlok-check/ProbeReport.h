// What one child wrote about its call, read back by the checker. Every part is
// optional: a child that crashed or hung wrote only what came before.
#pragma once

#include "ResourceGrowth.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ProbePhase { Start, Load, Call, Unload };

// What one call of the child left: the buffer, the caller's state.
struct BufferLayout {
    std::uint64_t start = 0;
    std::size_t bytes = 0;
};

struct CallRecord {
    std::string probe;    // the probe's argument name: "encrypt", "create-area", ...
    unsigned number = 1;  // 0: one of the console's start-up calls before the probe's own
    std::wstring input;   // the input matrix's case
    std::optional<BufferLayout> layout;
    bool returned = false;
    std::optional<std::size_t> sentinelDamage;
    std::vector<std::uint8_t> buffer;
    std::optional<bool> visitFolderPresent;
    std::optional<double> microseconds;
    std::vector<std::wstring> leftChanged;  // what it left changed in its caller
};

// A finding the child made itself (the input matrix judges each round trip at once).
struct ChildFinding {
    std::string probe;
    std::wstring input;
    std::wstring text;
};

struct CrashRecord {
    DWORD code = 0;
    std::uint64_t access = 0;   // access violations: 0 read, 1 write, 8 execute
    std::uint64_t address = 0;  // access violations: the address touched
    ProbePhase phase = ProbePhase::Start;
    std::wstring
        location;  // "function+0x1C (file.cpp:42)", else "Brimlok.dll+0x1A2B": where the code that faulted lies
    std::vector<std::wstring> frames;  // the library's frames below it, innermost first
    std::wstring cxxType;              // a C++ exception's type
};

struct ProbeReport {
    static ProbeReport Parse(std::string_view text);

    ProbePhase phase = ProbePhase::Start;
    std::optional<DWORD> loadError;
    std::optional<UINT> codePage;
    std::map<std::string, bool, std::less<>> exports;
    std::map<std::string, std::vector<std::string>, std::less<>> nearMisses;  // entry point: names nearly like it
    bool entryPointMissing = false;
    std::optional<BufferLayout> layout;
    bool returned = false;
    std::optional<std::size_t> sentinelDamage;
    std::vector<std::uint8_t> buffer;
    std::optional<bool> visitFolderPresent;
    std::optional<double> microseconds;  // how long the call took
    std::vector<std::wstring> leftChanged;
    // The last call announced, or the fields above when no call was announced.
    CallRecord LastCall() const;
    // The fields above set to tell of this one call.
    void TellOf(const CallRecord& call);
    std::vector<RepeatSample> repeats;  // one per repeated call
    std::vector<CallRecord> calls;      // every call announced, in order
    std::vector<ChildFinding> findings;
    std::vector<std::pair<std::wstring, std::string>> inputsSkipped;  // case, why: "too-long" or an error
    bool inputsDone = false;
    std::optional<CrashRecord> crash;
    std::wstring childError;  // the child could not set up its call
};
