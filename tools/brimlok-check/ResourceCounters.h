// The resource counters of this process that a leaking library makes grow:
// handles, private bytes, GDI and USER objects. Where GetGuiResources is not
// implemented (Wine: error 120) GDI and USER objects are counted another way;
// each counter is nothing where the system cannot count it at all.
#pragma once

#include "ResourceGrowth.h"

#include <array>
#include <cstdint>
#include <optional>

using CounterValues = std::array<std::optional<std::int64_t>, kCounterCount>;

CounterValues ReadCounters();
