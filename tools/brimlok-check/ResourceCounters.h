// The resource counters of this process that a leaking library makes grow:
// handles, private bytes, GDI and USER objects. Each is nothing where the
// system cannot count it (Wine answers GetGuiResources with error 120).
#pragma once

#include "ResourceGrowth.h"

#include <array>
#include <cstdint>
#include <optional>

using CounterValues = std::array<std::optional<std::int64_t>, kCounterCount>;

CounterValues ReadCounters();
