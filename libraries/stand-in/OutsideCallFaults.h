// Faults a library leaves behind for later, outside the call that set them up:
// the call itself succeeds, and the crash comes afterwards, where no guard
// around a call can catch it.
#pragma once

#include "Step.h"

// True for the actions below.
bool IsOutsideCallFault(Action action);
// CrashOnThread: starts a thread that writes to the unmapped address a second later.
// CrashInWindowProcedure: subclasses the caller's dialog window; the new window
// procedure writes to the unmapped address on a message it posts itself, so on
// the first message loop round after the call.
void SetUpOutsideCallFault(Action action);
