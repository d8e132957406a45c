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

struct CrashRecord {
    DWORD code = 0;
    std::uint64_t access = 0;   // access violations: 0 read, 1 write, 8 execute
    std::uint64_t address = 0;  // access violations: the address touched
    ProbePhase phase = ProbePhase::Start;
};

struct BufferLayout {
    std::uint64_t start = 0;
    std::size_t bytes = 0;
};

struct ProbeReport {
    static ProbeReport Parse(std::string_view text);

    ProbePhase phase = ProbePhase::Start;
    std::optional<DWORD> loadError;
    std::optional<UINT> codePage;
    std::map<std::string, bool, std::less<>> exports;
    bool entryPointMissing = false;
    std::optional<BufferLayout> layout;
    bool returned = false;
    std::optional<std::size_t> sentinelDamage;
    std::vector<std::uint8_t> buffer;
    std::optional<bool> visitFolderPresent;
    std::optional<double> microseconds;  // how long the call took
    std::vector<RepeatSample> repeats;   // one per repeated call
    std::optional<CrashRecord> crash;
    std::wstring childError;  // the child could not set up its call
};
