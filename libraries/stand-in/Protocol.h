// What the stand-in library and the tests that drive it agree on: the
// environment variables that hand it its script and log, the drop helper
// window it makes inside the console's process, and the call log's format.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// The script's file (UTF-8, one step a line); unset: every call succeeds.
inline constexpr wchar_t kScriptVariable[] = L"BRIMLOK_STANDIN_SCRIPT";
// The call log's file; unset: nothing is logged.
inline constexpr wchar_t kLogVariable[] = L"BRIMLOK_STANDIN_LOG";

// The drop helper: a hidden top-level window of this class in the console's process.
inline constexpr wchar_t kHelperClass[] = L"BrimlokStandInDropper";
// Answers how many of the drop blocks the helper posted are still allocated.
inline constexpr UINT kCountHeldDrops = WM_APP + 1;
// Answers a window's icon, asked inside its process: wParam the window, lParam a HelperIcon.
inline constexpr UINT kAskIcon = WM_APP + 2;
enum class HelperIcon : LPARAM {
    Small = 0,  // WM_GETICON ICON_SMALL
    Big = 1,    // WM_GETICON ICON_BIG
    Drag = 2,   // WM_QUERYDRAGICON
};

// The call log: one line a call, UTF-8, its fields separated by a tab: the
// entry point's name, the capacity it was handed, whether its buffer arrived
// all zero, and the path (only the file commands have one).
inline constexpr char kLogSeparator = '\t';
inline constexpr char kLogNone[] = "-";  // no buffer: no capacity, nothing to look at
inline constexpr char kLogZeroed[] = "1";
inline constexpr char kLogNotZeroed[] = "0";

// One line of the log, without its line end; the path in UTF-8.
inline std::string LogLine(std::string_view entryPoint, std::optional<std::int32_t> capacity,
                           std::optional<bool> zeroed, std::optional<std::string_view> path) {
    std::string line(entryPoint);
    line += kLogSeparator;
    line += capacity ? std::to_string(*capacity) : kLogNone;
    line += kLogSeparator;
    line += zeroed ? (*zeroed ? kLogZeroed : kLogNotZeroed) : kLogNone;
    if (path) (line += kLogSeparator) += *path;
    return line;
}

}  // namespace standin
