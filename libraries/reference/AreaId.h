// The random identity of an area, written into every file it encrypts.
#pragma once

#include <array>
#include <cstdint>

namespace reflib {

using AreaId = std::array<std::uint8_t, 16>;

}  // namespace reflib
