// The test build: a call reaching the named step says so and waits to be let go.
#include "TestHook.h"
#include "common/EnvironmentVariable.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace reflib {

namespace {

constexpr DWORD kHoldMilliseconds = 60000;

}  // namespace

void TestHook::At(const wchar_t* step) {
    if (step == nullptr) return;
    std::wstring setting = EnvironmentVariable(kVariable);
    std::size_t bar = setting.find(L'|');
    if (bar == std::wstring::npos || setting.compare(0, bar, step) != 0 || bar != std::wcslen(step)) return;
    std::wstring base = setting.substr(bar + 1);
    UniqueKernelHandle reached(OpenEventW(EVENT_MODIFY_STATE, FALSE, (base + L".reached").c_str()));
    UniqueKernelHandle go(OpenEventW(SYNCHRONIZE, FALSE, (base + L".go").c_str()));
    if (reached) SetEvent(reached.get());
    if (go) WaitForSingleObject(go.get(), kHoldMilliseconds);
}

}  // namespace reflib
