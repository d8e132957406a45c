// One line a call, tab-separated UTF-8, appended to the file the test named:
// entry point, capacity, whether the buffer arrived all zero, and the path.
#pragma once

#include "library/EntryPoints.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct CallRecord {
    brimlok::EntryPoint entryPoint;
    std::optional<std::int32_t> capacity;   // none: the entry point has no buffer
    std::optional<bool> zeroed;             // none: no buffer to look at
    std::optional<std::wstring_view> path;  // only the file commands have one
};

class CallLog {
public:
    // An empty path: nothing is logged.
    explicit CallLog(std::wstring path);

    static std::string Line(const CallRecord& record);
    void Append(const CallRecord& record) const;

private:
    std::wstring m_path;
};
