// A module's exports, read from its own export table in memory: the names a
// library without debug information still gives its code.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

struct NearestExport {
    std::string name;
    std::uintptr_t offset = 0;  // of the address from the export's start
};

// The named export at or below address within module. On x64 only when both
// lie in the same function by the module's unwind table, so a function that
// is not exported is not named after the export placed before it; on x86,
// which has no such table, the nearest export at or below. Every read is
// checked: the module may be gone, or damaged.
std::optional<NearestExport> FindNearestExport(HMODULE module, const void* address);

// Whether start and address lie in one function by the module's unwind
// table (x64); true where there is no such table (x86).
bool InSameFunction(const void* start, const void* address);

// The size of the module's image by its PE header; 0 when it cannot be read.
std::uintptr_t ModuleImageSize(HMODULE module);
