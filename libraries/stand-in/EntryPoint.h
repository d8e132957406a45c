// The library's seven entry points as the stand-in knows them: by name and by
// the kind of buffer each one is handed.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

enum class EntryPoint : std::size_t {
    CreateSafeBox,
    CreateJunction,
    EncFile,
    DecFile,
    CreateVisitJunctionDirectory,
    DeleteSafebox,
    GetRootPathList,
};

enum class BufferKind { ErrorText, RootPathList, None };

struct EntryPointInfo {
    EntryPoint entryPoint;
    std::string_view name;
    BufferKind buffer;
};

inline constexpr std::size_t kEntryPointCount = 7;

const EntryPointInfo& InfoOf(EntryPoint entryPoint);
// Null when no entry point has this exact name.
const EntryPointInfo* FindEntryPoint(std::string_view name);
