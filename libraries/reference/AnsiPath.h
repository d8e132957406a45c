// A path in the ANSI code page, for callers that take 8-bit text.
#pragma once

#include <string>

namespace reflib {

class AnsiPath {
public:
    // The path itself when the code page holds every character of it; else its
    // short (8.3) form, which is plain ASCII, when the volume has one.
    static std::string From(const std::wstring& path);

private:
    static bool TryConvert(const std::wstring& path, std::string& converted);
};

}  // namespace reflib
