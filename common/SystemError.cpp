/*
 * Builds the failure text in two forms. what() gets the short UTF-8 text at construction, while
 * Message() adds the system's own text only when called.
 */
#include "SystemError.h"

#include "NumberText.h"
#include "SystemMessage.h"
#include "Utf8.h"

#include <utility>

namespace {

std::wstring Failed(const std::wstring& doing, DWORD code) {
    std::wstring text = doing;
    text += L" failed: error ";
    text += DecimalText(code);
    return text;
}

}  // namespace

// GetLastError() is evaluated as the delegated call's argument, before any member is built.
SystemError::SystemError(std::wstring doing) : SystemError(std::move(doing), GetLastError()) {}

SystemError::SystemError(std::wstring doing, DWORD code)
    : std::runtime_error(ToUtf8(Failed(doing, code))), m_doing(std::move(doing)), m_code(code) {}

std::wstring SystemError::Message() const {
    std::wstring text = Failed(m_doing, m_code);
    text += L" (";
    text += TextFor(m_code);
    text += L")";
    return text;
}

// SystemMessage gives nothing for an unknown code, and this turns that into a fixed English text.
std::wstring SystemError::TextFor(DWORD code) { return SystemMessage(code).value_or(L"no system message"); }
