// The library's seven entry points, each with the kind of arguments it takes:
// the one list the libraries we build, the checker and the tests go through.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace brimlok {

// In the order of the table below, so an entry point indexes its own row.
enum class EntryPoint : std::size_t {
    CreateSafeBox,
    CreateJunction,
    EncFile,
    DecFile,
    CreateVisitJunctionDirectory,
    GetRootPathList,
    DeleteSafebox,
};

enum class BufferKind {
    ErrorText,         // error text buffer and capacity
    PathAndErrorText,  // a path, then error text buffer and capacity
    None,              // no arguments
    RootPathList,      // ANSI code page text buffer and capacity
};

struct EntryPointInfo {
    EntryPoint entryPoint;
    std::string_view name;  // the exact export name (a literal: null-terminated)
    BufferKind kind;
};

// In the order the console calls them.
inline constexpr std::array<EntryPointInfo, 7> kEntryPoints{{
    {EntryPoint::CreateSafeBox, "Brimlok_CreateSafeBox", BufferKind::ErrorText},
    {EntryPoint::CreateJunction, "Brimlok_CreateJunction", BufferKind::ErrorText},
    {EntryPoint::EncFile, "Brimlok_EncFile", BufferKind::PathAndErrorText},
    {EntryPoint::DecFile, "Brimlok_DecFile", BufferKind::PathAndErrorText},
    {EntryPoint::CreateVisitJunctionDirectory, "Brimlok_CreateVisitJunctionDirectory", BufferKind::None},
    {EntryPoint::GetRootPathList, "Brimlok_GetRootPathList", BufferKind::RootPathList},
    // Lower-case b: exported exactly so.
    {EntryPoint::DeleteSafebox, "Brimlok_DeleteSafebox", BufferKind::ErrorText},
}};

constexpr bool RowsInEnumOrder() {
    for (std::size_t index = 0; index < kEntryPoints.size(); ++index) {
        if (static_cast<std::size_t>(kEntryPoints[index].entryPoint) != index) return false;
    }
    return true;
}
static_assert(RowsInEnumOrder());

constexpr const EntryPointInfo& InfoOf(EntryPoint entryPoint) {
    return kEntryPoints[static_cast<std::size_t>(entryPoint)];
}

constexpr std::string_view NameOf(EntryPoint entryPoint) { return InfoOf(entryPoint).name; }

// The name in UTF-16, for the texts a user reads (the names are ASCII).
inline std::wstring WideNameOf(EntryPoint entryPoint) {
    std::string_view name = NameOf(entryPoint);
    return std::wstring(name.begin(), name.end());
}

// Null when no entry point has this exact name.
constexpr const EntryPointInfo* FindEntryPoint(std::string_view name) {
    for (const EntryPointInfo& info : kEntryPoints) {
        if (info.name == name) return &info;
    }
    return nullptr;
}

// Whether the entry point is handed an error text buffer (with or without a path).
constexpr bool HasErrorText(BufferKind kind) {
    return kind == BufferKind::ErrorText || kind == BufferKind::PathAndErrorText;
}

}  // namespace brimlok
