// The ways a broken library goes wrong that no buffer shows: each raises its
// exception inside the library, and none returns normally.
#pragma once

#include "Step.h"

// Addresses no program has mapped: the console names them in its report.
inline constexpr unsigned long kBadReadAddress = 0xBAD0;
inline constexpr unsigned long kBadWriteAddress = 0xBAD8;

// True for the actions below.
bool IsFault(Action action);
void RaiseFault(Action action);
