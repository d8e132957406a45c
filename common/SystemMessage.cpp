/*
 * Asks FormatMessageW to allocate the system's text for a code, and trims the trailing line break
 * and spaces.
 */
#include "SystemMessage.h"

#include <memory>

namespace {

void FreeLocal(wchar_t* memory) { LocalFree(memory); }

}  // namespace

std::optional<std::wstring> SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // The owner frees the buffer on every return path, including the empty ones below.
    std::unique_ptr<wchar_t, decltype(&FreeLocal)> owner(buffer, &FreeLocal);
    if (length == 0 || buffer == nullptr) return std::nullopt;
    std::wstring text(buffer, length);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    // A text made only of line breaks or spaces counts as none.
    if (text.empty()) return std::nullopt;
    return text;
}
