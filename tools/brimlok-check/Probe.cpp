/*
 * Holds the table that gives each Probe its child command-line name and the entry point it calls.
 * Lookups work in both directions, and StartUpBefore lists the console start-up calls each probe
 * needs before it runs. InfoOf indexes the table by the enum value directly, which a compile-time
 * check keeps valid by requiring the rows to stay in enum order.
 */
#include "Probe.h"

#include "library/EntryPoints.h"

#include <array>
#include <cstddef>

namespace {

using brimlok::EntryPoint;
using brimlok::NameOf;

// Exports, Inputs and Sequence call no single entry point, so their entry point is empty.
constexpr std::array<ProbeInfo, 11> kProbes{{
    {Probe::Exports, L"exports", ""},
    {Probe::CreateSafeBox, L"create-area", NameOf(EntryPoint::CreateSafeBox)},
    {Probe::CreateJunctionCleared, L"junction-cleared", NameOf(EntryPoint::CreateJunction)},
    {Probe::CreateJunctionLeftover, L"junction-leftover", NameOf(EntryPoint::CreateJunction)},
    {Probe::EncFile, L"encrypt", NameOf(EntryPoint::EncFile)},
    {Probe::DecFile, L"decrypt", NameOf(EntryPoint::DecFile)},
    {Probe::CreateVisitJunctionDirectory, L"visit-directory", NameOf(EntryPoint::CreateVisitJunctionDirectory)},
    {Probe::GetRootPathList, L"root-path-list", NameOf(EntryPoint::GetRootPathList)},
    {Probe::DeleteSafebox, L"delete-area", NameOf(EntryPoint::DeleteSafebox)},
    {Probe::Inputs, L"inputs", ""},
    {Probe::Sequence, L"sequence", ""},
}};

// The table is indexed by the enumeration: its rows must stay in the same order.
constexpr bool InEnumOrder() {
    for (std::size_t index = 0; index < kProbes.size(); ++index) {
        if (kProbes[index].probe != static_cast<Probe>(index)) return false;
    }
    return true;
}
static_assert(InEnumOrder());

}  // namespace

// No bounds check: probe must be one of the eleven enumerators.
const ProbeInfo& InfoOf(Probe probe) { return kProbes[static_cast<std::size_t>(probe)]; }

std::optional<Probe> ProbeNamed(std::wstring_view argument) {
    for (const ProbeInfo& info : kProbes) {
        // An exact, case-sensitive match on the command-line argument.
        if (info.argument == argument) return info.probe;
    }
    return std::nullopt;
}

std::optional<Probe> ProbeFor(std::string_view entryPoint) {
    for (const ProbeInfo& info : kProbes) {
        // Empty names never match, so this lookup never returns Exports, Inputs or Sequence.
        // CreateJunction yields CreateJunctionCleared because that row comes before
        // CreateJunctionLeftover.
        if (!entryPoint.empty() && info.entryPoint == entryPoint) return info.probe;
    }
    return std::nullopt;
}

std::vector<Probe> StartUpBefore(Probe probe) {
    switch (probe) {
        case Probe::Exports:
        case Probe::CreateSafeBox:
        case Probe::Sequence:
            return {};
        case Probe::CreateJunctionCleared:
        case Probe::CreateJunctionLeftover:
            // Both junction probes make their own junction call, so only the area creation comes
            // first.
            return {Probe::CreateSafeBox};
        // Every other probe, Inputs included, runs after both start-up calls, with the area
        // creation first.
        default:
            return {Probe::CreateSafeBox, Probe::CreateJunctionCleared};
    }
}
