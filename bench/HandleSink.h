// Writes to a handle: the floor rewrite's sink, as the library's file is its own.
#pragma once

#include "ByteSink.h"

#include <windows.h>

namespace bench {

class HandleSink final : public reflib::ByteSink {
public:
    explicit HandleSink(HANDLE file) : m_file(file) {}
    void Write(std::span<const std::uint8_t> data) override;

private:
    HANDLE m_file;
};

}  // namespace bench
