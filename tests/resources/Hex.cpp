/*
 * Formats a 32-bit value as "0x" followed by eight uppercase hex digits, such as 0x00000080.
 */
#include "Hex.h"

#include <cstdio>

namespace resource_check {

std::string Hex(std::uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

}  // namespace resource_check
