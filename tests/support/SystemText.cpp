/*
 * Fetches the system's message for an error code and trims it so tests can compare it with a
 * program's text.
 */
#include "SystemText.h"

std::wstring SystemText(DWORD code) {
    wchar_t text[512] = {};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  512, nullptr);
    // FormatMessageW returns 0 when it has no text, and the message is then empty.
    std::wstring message(text, length);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    return message;
}

std::wstring SystemTextFirstLine(DWORD code) {
    std::wstring text = SystemText(code);
    return text.substr(0, text.find_first_of(L"\r\n"));
}
