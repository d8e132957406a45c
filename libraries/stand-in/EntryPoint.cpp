/*
 * One table of the seven entry points, in enumeration order. InfoOf indexes it by enumerator value
 * and FindEntryPoint scans it by name. A compile-time check keeps rows and enumerators aligned.
 */
#include "EntryPoint.h"

namespace {

// In the order of the enumeration, so an entry point indexes its own row.
constexpr std::array<EntryPointInfo, kEntryPointCount> kEntryPoints{{
    {EntryPoint::CreateSafeBox, "Brimlok_CreateSafeBox", BufferKind::ErrorText},
    {EntryPoint::CreateJunction, "Brimlok_CreateJunction", BufferKind::ErrorText},
    {EntryPoint::EncFile, "Brimlok_EncFile", BufferKind::ErrorText},
    {EntryPoint::DecFile, "Brimlok_DecFile", BufferKind::ErrorText},
    {EntryPoint::CreateVisitJunctionDirectory, "Brimlok_CreateVisitJunctionDirectory", BufferKind::None},
    {EntryPoint::DeleteSafebox, "Brimlok_DeleteSafebox", BufferKind::ErrorText},
    {EntryPoint::GetRootPathList, "Brimlok_GetRootPathList", BufferKind::RootPathList},
}};

// If a row were moved, the build would fail here rather than let InfoOf return another entry
// point's row.
constexpr bool RowsMatchEnumeration() {
    for (std::size_t index = 0; index < kEntryPoints.size(); ++index) {
        if (static_cast<std::size_t>(kEntryPoints[index].entryPoint) != index) return false;
    }
    return true;
}
static_assert(RowsMatchEnumeration());

}  // namespace

const EntryPointInfo& InfoOf(EntryPoint entryPoint) { return kEntryPoints[static_cast<std::size_t>(entryPoint)]; }

// The name comparison is exact and case-sensitive. The pointer refers to the static table, so it
// stays valid for the program's life.
const EntryPointInfo* FindEntryPoint(std::string_view name) {
    for (const EntryPointInfo& info : kEntryPoints) {
        if (info.name == name) return &info;
    }
    return nullptr;
}
