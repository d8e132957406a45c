// Standard output or standard error as UTF-8, whether it is a file, a pipe or
// a console window.
#pragma once

#include <windows.h>

#include <string_view>

class StandardStream {
public:
    // STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
    explicit StandardStream(DWORD which);
    ~StandardStream();
    StandardStream(const StandardStream&) = delete;
    StandardStream& operator=(const StandardStream&) = delete;

    void Write(std::wstring_view text) const;
    // Already UTF-8: a report written to standard output.
    void WriteBytes(std::string_view utf8) const;

private:
    HANDLE m_handle;
    // A console shows UTF-8 only in its UTF-8 code page; the one it had comes back at the end.
    UINT m_previousCodePage = 0;
};
