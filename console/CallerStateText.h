// The words for what a library call left changed in its caller's state.
#pragma once

#include "GuardedCall.h"

#include <string>

// One line for each change, each ending in a line break; empty when the call
// left everything as the convention requires.
std::wstring CallerStateLines(const std::wstring& entryPoint, const CallerStateChange& change);
