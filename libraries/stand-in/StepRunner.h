// Carries out one script step on what the entry point was handed.
#pragma once

#include "Step.h"

#include <cstdint>

// A buffer may be null or its capacity not positive: then only "crash" and
// "overrun" touch memory, as a broken library would.
void RunOnErrorText(const Step& step, wchar_t* errorText, std::int32_t capacity);
void RunOnRootPathList(const Step& step, char* list, std::int32_t capacity);
void RunOnVisitDirectory(const Step& step);
