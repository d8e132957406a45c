/*
 * Writes wide text to a standard handle as UTF-8 bytes through WriteFile. When the handle is a
 * console, the constructor switches its output code page to UTF-8 and the destructor restores the
 * earlier one. An absent or invalid handle makes every write do nothing.
 */
#include "StandardStream.h"

#include "Text.h"
#include "common/Utf8.h"

#include <string>

StandardStream::StandardStream(DWORD which) : m_handle(GetStdHandle(which)) {
    DWORD mode = 0;
    if (m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE && GetConsoleMode(m_handle, &mode)) {
        m_previousCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
}

StandardStream::~StandardStream() {
    if (m_previousCodePage != 0) SetConsoleOutputCP(m_previousCodePage);
}

void StandardStream::Write(std::wstring_view text) const {
    if (m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE) return;
    WriteBytes(ToUtf8(text));
}

void StandardStream::WriteBytes(std::string_view utf8) const {
    if (m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(m_handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}
