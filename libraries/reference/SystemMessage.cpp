#include "SystemMessage.h"

#include "common/SystemMessage.h"

namespace reflib {

std::wstring SystemMessage::For(DWORD code) {
    std::wstring text = ::SystemMessage(code).value_or(L"未知错误");
    // A failure text is one line.
    for (wchar_t& character : text)
        if (character == L'\r' || character == L'\n') character = L' ';
    return text;
}

}  // namespace reflib
