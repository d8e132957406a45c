#include "StandIn.h"

#include "StepRunner.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace {

constexpr wchar_t kScriptVariable[] = L"BRIMLOK_STANDIN_SCRIPT";
constexpr wchar_t kLogVariable[] = L"BRIMLOK_STANDIN_LOG";

// Empty when the variable is not set.
std::wstring EnvironmentVariable(const wchar_t* name) {
    DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) return {};
    std::wstring value(needed, L'\0');
    DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
    value.resize(length < needed ? length : 0);
    return value;
}

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

template <class Unit>
std::optional<bool> AllZero(const Unit* buffer, std::int32_t capacity) {
    if (buffer == nullptr) return std::nullopt;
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
    : m_script(Script::Load(EnvironmentVariable(kScriptVariable))),
      m_log(EnvironmentVariable(kLogVariable)),
      m_dropper(ThisModule()) {}

void StandIn::ErrorTextCall(EntryPoint entryPoint, std::optional<std::wstring_view> path, wchar_t* errorText,
                            std::int32_t capacity) {
    m_log.Append({entryPoint, capacity, AllZero(errorText, capacity), path});
    RunOnErrorText(m_script.Next(entryPoint), errorText, capacity);
}

void StandIn::RootPathListCall(char* list, std::int32_t capacity) {
    m_log.Append({EntryPoint::GetRootPathList, capacity, AllZero(list, capacity), std::nullopt});
    RunOnRootPathList(m_script.Next(EntryPoint::GetRootPathList), list, capacity);
}

void StandIn::VisitDirectoryCall() {
    m_log.Append({EntryPoint::CreateVisitJunctionDirectory, std::nullopt, std::nullopt, std::nullopt});
    RunOnVisitDirectory(m_script.Next(EntryPoint::CreateVisitJunctionDirectory));
}
