// What the root path list buffer holds after a call that returned: a text in
// the ANSI code page, terminated within the capacity. UTF-16 written into the
// byte buffer is a breach (the console reads "C"); UTF-8 while the code page
// is not UTF-8, and a list that names no existing folder, are warnings: either
// can be right, neither is what the console shows as the user expects.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class RootPathListAssessment {
public:
    RootPathListAssessment(const std::vector<std::uint8_t>& buffer, UINT codePage);

    bool Terminated() const { return m_terminated; }
    bool Valid() const { return m_valid; }
    // The list as the code page reads it.
    std::wstring Text() const;
    // For the table: the list as the code page reads it, quoted and cut, and its length.
    // Cut to `limit` characters with an ellipsis; --full passes no limit.
    static constexpr std::size_t kShownCharacters = 60;
    std::wstring Summary(std::size_t limit = kShownCharacters) const;
    std::vector<std::wstring> Breaches() const;
    std::vector<std::wstring> Warnings() const;
    // The paths of the list, one a line.
    std::vector<std::wstring> Paths() const;

private:
    std::size_t m_capacity = 0;
    UINT m_codePage = 0;
    std::string m_text;
    bool m_terminated = false;
    bool m_valid = false;
    std::wstring m_utf16;  // the bytes read as UTF-16, when they look like it
};
