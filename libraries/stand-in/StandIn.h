// The stand-in's state for as long as it is loaded: the script, the log and
// the drop helper, set up by the first call of any entry point.
#pragma once

#include "CallLog.h"
#include "DropHelper.h"
#include "Script.h"
#include "library/EntryPoints.h"

#include <cstdint>
#include <optional>
#include <string_view>

class StandIn {
public:
    static StandIn& Instance();

    // path: only for the file commands, which log it.
    void ErrorTextCall(brimlok::EntryPoint entryPoint, std::optional<std::wstring_view> path, wchar_t* errorText,
                       std::int32_t capacity);
    void RootPathListCall(char* list, std::int32_t capacity);
    void VisitDirectoryCall();

private:
    StandIn();

    Script m_script;
    CallLog m_log;
    DropHelper m_dropper;
};
