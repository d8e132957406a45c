// One call the checker makes in a child process of its own, named on the
// child's command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class Probe {
    Exports,  // load the library and look up all seven names
    CreateSafeBox,
    CreateJunctionCleared,
    CreateJunctionLeftover,  // the buffer still holds kLeftoverText
    EncFile,
    DecFile,
    CreateVisitJunctionDirectory,
    GetRootPathList,
    DeleteSafebox,
    Inputs,    // the input matrix: each case encrypted and decrypted in turn
    Sequence,  // the console's calls, in its order, in one process
};

// What a caller sharing one buffer between the two start-up calls leaves in it
// when the area creation failed.
inline constexpr std::wstring_view kLeftoverText = L"brimlok-check: leftover failure text of an earlier call";

struct ProbeInfo {
    Probe probe;
    std::wstring_view argument;   // its name on the child's command line
    std::string_view entryPoint;  // empty for Exports, Inputs and Sequence
};

const ProbeInfo& InfoOf(Probe probe);
std::optional<Probe> ProbeNamed(std::wstring_view argument);
// The first probe that calls this entry point; nothing for a name no probe calls.
std::optional<Probe> ProbeFor(std::string_view entryPoint);
// The console's start-up calls that come before this probe's call in its process.
std::vector<Probe> StartUpBefore(Probe probe);
