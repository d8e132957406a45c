#include "Probe.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::array<ProbeInfo, 9> kProbes{{
    {Probe::Exports, L"exports", ""},
    {Probe::CreateSafeBox, L"create-area", "Brimlok_CreateSafeBox"},
    {Probe::CreateJunctionCleared, L"junction-cleared", "Brimlok_CreateJunction"},
    {Probe::CreateJunctionLeftover, L"junction-leftover", "Brimlok_CreateJunction"},
    {Probe::EncFile, L"encrypt", "Brimlok_EncFile"},
    {Probe::DecFile, L"decrypt", "Brimlok_DecFile"},
    {Probe::CreateVisitJunctionDirectory, L"visit-directory", "Brimlok_CreateVisitJunctionDirectory"},
    {Probe::GetRootPathList, L"root-path-list", "Brimlok_GetRootPathList"},
    {Probe::DeleteSafebox, L"delete-area", "Brimlok_DeleteSafebox"},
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

const ProbeInfo& InfoOf(Probe probe) { return kProbes[static_cast<std::size_t>(probe)]; }

std::optional<Probe> ProbeNamed(std::wstring_view argument) {
    for (const ProbeInfo& info : kProbes) {
        if (info.argument == argument) return info.probe;
    }
    return std::nullopt;
}

std::optional<Probe> ProbeFor(std::string_view entryPoint) {
    for (const ProbeInfo& info : kProbes) {
        if (!entryPoint.empty() && info.entryPoint == entryPoint) return info.probe;
    }
    return std::nullopt;
}
