// One line of the stand-in library's call log, typed: what the console handed
// the library on one call.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

struct LibraryCall {
    std::wstring entryPoint;
    std::optional<std::int32_t> capacity;  // none: the entry point has no buffer
    std::optional<bool> zeroed;            // whether the buffer arrived all zero; none: no buffer
    std::optional<std::wstring> path;      // only the file commands have one

    // Nothing when the line is not one the stand-in writes.
    static std::optional<LibraryCall> Parse(std::string_view line);
    // The line as the stand-in writes it (UTF-8, without its line end).
    std::string Line() const;
};

// For the test's own messages: the call as its log line.
void PrintTo(const LibraryCall& call, std::ostream* out);
