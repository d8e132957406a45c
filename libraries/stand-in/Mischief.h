// What a broken library does that still returns normally, and that only the
// caller's checks after the call can find: heap damage, its own window
// messages, a quit request, a caller's register left changed, unloading itself.
#pragma once

#include "Step.h"

#include <string>
#include <string_view>

// True for the actions below; the call then succeeds as "empty" does (or
// fails with its text, for "quit-fail").
bool IsMischief(Action action);
void DoMischief(const Step& step);

// "direction-flag", "mxcsr", "x87", "stack", "rbx" or "unload": what the entry
// point leaves behind as it returns.
bool IsDepartureKind(std::wstring_view kind);

// "BrimlokStandIn state: DF=0 MXCSR=0x1F80 x87=0x037F": what this call found of
// the state its caller must keep, so a test sees that a change was put back.
std::wstring CallerStateText();
