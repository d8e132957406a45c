/*
 * Runs one helper call in a child process and lets the test meet it at a named step. Two named
 * manual-reset events carry the handshake: the child signals ".reached" at its step and waits for
 * ".go". The step and the shared event name reach the child through an environment variable that
 * is set only while the child is started.
 */
#include "HeldCall.h"

#include "HelperProcess.h"
#include "ReferencePaths.h"
#include "TestHook.h"

#include <windows.h>

namespace reftest {

namespace {

std::wstring NewEventBase() {
    // The atomic counter together with the process id keeps event names distinct across calls and
    // across concurrent test processes.
    static LONG counter = 0;
    return L"Local\\brimlok-held-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(InterlockedIncrement(&counter));
}

}  // namespace

HeldCall::HeldCall(const std::wstring& command, const std::wstring& file, const wchar_t* step, bool letGo) {
    std::wstring base = NewEventBase();
    m_reached.reset(CreateEventW(nullptr, TRUE, FALSE, (base + L".reached").c_str()));
    // Both events are manual-reset; with letGo, ".go" starts signalled, so the child never blocks
    // at its step.
    m_go.reset(CreateEventW(nullptr, TRUE, letGo ? TRUE : FALSE, (base + L".go").c_str()));
    // The child inherits the variable; this process's own library is the one that ships and ignores it.
    std::wstring setting = std::wstring(step) + L"|" + base;
    SetEnvironmentVariableW(reflib::TestHook::kVariable, setting.c_str());
    m_process = HelperProcess::Start(command + L" " + HelperProcess::Quoted(referencepaths::kHeldDll) + L" " +
                                     HelperProcess::Quoted(file));
    // Cleared at once, so children started later do not inherit the hook.
    SetEnvironmentVariableW(reflib::TestHook::kVariable, nullptr);
}

HeldCall::~HeldCall() {
    // Releases a child still held at its step before waiting for it.
    LetGo();
    if (m_process) WaitForSingleObject(m_process.get(), kDeadline);
}

bool HeldCall::Reached(unsigned milliseconds) const {
    if (!m_process) return false;
    HANDLE both[] = {m_reached.get(), m_process.get()};
    // Only index 0, the reached event, gives true; the process ending first returns WAIT_OBJECT_0
    // + 1 and gives false. If both are signalled, the lower index wins and the result is true.
    return WaitForMultipleObjects(2, both, FALSE, milliseconds) == WAIT_OBJECT_0;
}

void HeldCall::LetGo() const { SetEvent(m_go.get()); }

long HeldCall::Finish() const {
    LetGo();
    // Lets the child go first, since a held child would otherwise never exit within the deadline.
    if (!m_process || WaitForSingleObject(m_process.get(), kDeadline) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_process.get(), &code);
    return static_cast<long>(code);
}

}  // namespace reftest
