/*
 * Routes each entry point call through one StandIn, made on first use. Each call is logged
 * together with whether the caller's buffer was all zero before anything is written to it. The
 * entry point's next scripted step is then taken and run on that buffer. The script comes from the
 * file named by the script variable and the log from the log variable, and both variables are read
 * once, when the instance is made.
 */
#include "StandIn.h"

#include "Protocol.h"
#include "StepRunner.h"
#include "common/EnvironmentVariable.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace {

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

template <class Unit>
std::optional<bool> AllZero(const Unit* buffer, std::int32_t capacity) {
    if (buffer == nullptr) return std::nullopt;
    // A null buffer gives no answer. A negative capacity counts as zero, and an empty range counts
    // as all zero, so capacity -5 gives true.
    return std::all_of(buffer, buffer + std::max(capacity, 0), [](Unit unit) { return unit == 0; });
}

}  // namespace

StandIn& StandIn::Instance() {
    // The entry points are plain C functions, so the one state lives here. It
    // is made by the first call, on that call's thread, and goes with the module.
    static StandIn instance;
    return instance;
}

StandIn::StandIn()
    : m_script(Script::Load(EnvironmentVariable(standin::kScriptVariable))),
      m_log(EnvironmentVariable(standin::kLogVariable)),
      m_dropper(ThisModule()) {}

void StandIn::ErrorTextCall(brimlok::EntryPoint entryPoint, std::optional<std::wstring_view> path, wchar_t* errorText,
                            std::int32_t capacity) {
    // The call is logged before the step runs, so the zero check sees the buffer as the caller
    // handed it, not as the step leaves it.
    m_log.Append({entryPoint, capacity, AllZero(errorText, capacity), path});
    RunOnErrorText(m_script.Next(entryPoint), errorText, capacity);
}

void StandIn::RootPathListCall(char* list, std::int32_t capacity) {
    m_log.Append({brimlok::EntryPoint::GetRootPathList, capacity, AllZero(list, capacity), std::nullopt});
    RunOnRootPathList(m_script.Next(brimlok::EntryPoint::GetRootPathList), list, capacity);
}

void StandIn::VisitDirectoryCall() {
    // This entry point has no buffer, so both the capacity and the zero check are absent.
    m_log.Append({brimlok::EntryPoint::CreateVisitJunctionDirectory, std::nullopt, std::nullopt, std::nullopt});
    RunOnVisitDirectory(m_script.Next(brimlok::EntryPoint::CreateVisitJunctionDirectory));
}
