#include "LibraryCall.h"

#include "common/Utf8.h"
#include "libraries/stand-in/Protocol.h"

#include <charconv>
#include <vector>

namespace {

// Always returns at least one field: an empty line gives one empty field, and a trailing separator
// gives an empty last field.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        std::size_t separator = line.find(standin::kLogSeparator);
        fields.push_back(line.substr(0, separator));
        if (separator == std::string_view::npos) return fields;
        line.remove_prefix(separator + 1);
    }
}

// The outer optional says whether the field reads at all; the inner one is "-".
std::optional<std::optional<std::int32_t>> ParseCapacity(std::string_view field) {
    if (field == standin::kLogNone) return std::optional<std::int32_t>();
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The digits must fill the whole field, so "12x" stops early and is refused. A number outside
    // the int32 range fails with result_out_of_range and is refused too.
    if (field.empty() || error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return std::optional<std::int32_t>(value);
}

std::optional<std::optional<bool>> ParseZeroed(std::string_view field) {
    if (field == standin::kLogNone) return std::optional<bool>();
    if (field == standin::kLogZeroed) return std::optional<bool>(true);
    if (field == standin::kLogNotZeroed) return std::optional<bool>(false);
    return std::nullopt;
}

}  // namespace

std::optional<LibraryCall> LibraryCall::Parse(std::string_view line) {
    // Drops the CR of a log written with CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields = Fields(line);
    // Three fields for calls without a path, four for the file commands.
    if (fields.size() < 3 || fields.size() > 4) return std::nullopt;
    std::optional<std::wstring> entryPoint = FromUtf8(fields[0]);
    std::optional<std::optional<std::int32_t>> capacity = ParseCapacity(fields[1]);
    std::optional<std::optional<bool>> zeroed = ParseZeroed(fields[2]);
    if (!entryPoint || entryPoint->empty() || !capacity || !zeroed) return std::nullopt;
    LibraryCall call{*entryPoint, *capacity, *zeroed, std::nullopt};
    if (fields.size() == 4) {
        call.path = FromUtf8(fields[3]);
        if (!call.path) return std::nullopt;
    }
    return call;
}

std::string LibraryCall::Line() const {
    std::optional<std::string> utf8Path;
    if (path) utf8Path = ToUtf8(*path);
    return standin::LogLine(ToUtf8(entryPoint), capacity, zeroed, utf8Path);
}

void PrintTo(const LibraryCall& call, std::ostream* out) { *out << call.Line(); }
