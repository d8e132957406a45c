// The child's side of the report: lines written straight to the report file,
// unbuffered, so whatever a crash interrupts has already reached the parent.
#pragma once

#include "common/UniqueHandle.h"

#include <string>
#include <string_view>

class ReportWriter {
public:
    explicit ReportWriter(const std::wstring& path);

    void Line(std::string_view line) const;
    // For the crash filter: no allocation, the text is written as it is.
    void Raw(const char* text, std::size_t length) const;

private:
    UniqueKernelHandle m_file;
};
