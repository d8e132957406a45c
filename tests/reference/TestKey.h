// A key and area id for tests only: public, printable, and never an area's.
#pragma once

#include "AreaId.h"

#include <array>
#include <cstdint>

namespace reftest {

inline constexpr char kTestKeyText[] = "brimlok-test-key-not-a-secret!!!";
inline constexpr char kTestAreaIdText[] = "test-area-id-000";

inline std::array<std::uint8_t, 32> TestKey() {
    std::array<std::uint8_t, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(kTestKeyText[i]);
    return key;
}

inline reflib::AreaId TestAreaId() {
    reflib::AreaId id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(kTestAreaIdText[i]);
    return id;
}

}  // namespace reftest
