/*
 * Converts a path to the ANSI code page, falling back to the short path when a character has no
 * exact mapping.
 */
#include "AnsiPath.h"

#include <windows.h>

namespace reflib {

bool AnsiPath::TryConvert(const std::wstring& path, std::string& converted) {
    if (path.empty()) return true;
    BOOL lossy = FALSE;
    int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), static_cast<int>(path.size()), nullptr,
                                     0, nullptr, &lossy);
    if (length <= 0) return false;
    converted.assign(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), static_cast<int>(path.size()), converted.data(),
                        length, nullptr, &lossy);
    // With WC_NO_BEST_FIT_CHARS, a character without a direct mapping becomes the default
    // character and sets lossy.
    return !lossy;
}

std::string AnsiPath::From(const std::wstring& path) {
    std::string converted;
    if (TryConvert(path, converted)) return converted;
    DWORD needed = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0) return converted;
    std::wstring shortPath(needed, L'\0');
    DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), needed);
    // A length not below needed means the call failed or the buffer was too short, so the short
    // path is dropped.
    shortPath.resize(length < needed ? length : 0);
    std::string shortConverted;
    if (!shortPath.empty() && TryConvert(shortPath, shortConverted)) return shortConverted;
    // When both fail, the first conversion is returned, lossy or empty.
    return converted;
}

}  // namespace reflib
