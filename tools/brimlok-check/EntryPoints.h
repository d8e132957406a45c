// The library's seven entry points, in the order the console calls them, and
// the kind of buffer each one is handed.
#pragma once

#include <array>
#include <string_view>

enum class BufferKind {
    ErrorText,         // error text buffer and capacity
    PathAndErrorText,  // a path, then error text buffer and capacity
    None,              // no arguments
    RootPathList,      // 8-bit text buffer and capacity
};

struct EntryPointInfo {
    std::string_view name;
    BufferKind kind;
};

inline constexpr std::array<EntryPointInfo, 7> kEntryPoints{{
    {"Brimlok_CreateSafeBox", BufferKind::ErrorText},
    {"Brimlok_CreateJunction", BufferKind::ErrorText},
    {"Brimlok_EncFile", BufferKind::PathAndErrorText},
    {"Brimlok_DecFile", BufferKind::PathAndErrorText},
    {"Brimlok_CreateVisitJunctionDirectory", BufferKind::None},
    {"Brimlok_GetRootPathList", BufferKind::RootPathList},
    // Lower-case b: exported exactly so.
    {"Brimlok_DeleteSafebox", BufferKind::ErrorText},
}};
