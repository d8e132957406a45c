/*
 * Passes each span to the handle in a single WriteFile call.
 */
#include "HandleSink.h"

namespace bench {

void HandleSink::Write(std::span<const std::uint8_t> data) {
    DWORD written = 0;
    WriteFile(m_file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
}

}  // namespace bench
