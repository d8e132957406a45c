// Style words and flags read best in hexadecimal in a failure message.
#pragma once

#include <cstdint>
#include <string>

namespace resource_check {

std::string Hex(std::uint32_t value);

}  // namespace resource_check
