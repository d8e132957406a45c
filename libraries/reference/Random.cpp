/*
 * Fills a buffer from the system-preferred CNG generator, in pieces no larger than a ULONG can
 * count, so a span of any size is covered.
 */
#include "Random.h"

#include "CngStatus.h"

#include <limits>

namespace reflib {

void Random::Fill(std::span<std::uint8_t> buffer) {
    while (!buffer.empty()) {
        ULONG count = static_cast<ULONG>(std::min<std::size_t>(buffer.size(), std::numeric_limits<ULONG>::max()));
        CngStatus::Check(BCryptGenRandom(nullptr, buffer.data(), count, BCRYPT_USE_SYSTEM_PREFERRED_RNG),
                         L"BCryptGenRandom");
        buffer = buffer.subspan(count);
    }
}

}  // namespace reflib
