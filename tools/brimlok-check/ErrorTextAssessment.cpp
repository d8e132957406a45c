/*
 * Reads an error text buffer as wide characters and judges what a call left in it: the text up to
 * the first zero, whether any zero falls within the capacity, and where the first non-zero
 * character after that zero lies. The constructor does all the work once; Summary and Breaches
 * only format what it stored.
 */
#include "ErrorTextAssessment.h"

#include "Text.h"

#include <algorithm>

namespace {

std::wstring Characters(const std::vector<std::uint8_t>& buffer) {
    // Any odd trailing byte is dropped: a 7-byte buffer gives 3 two-byte characters, and the
    // capacity is counted in those characters.
    std::wstring characters(buffer.size() / sizeof(wchar_t), L'\0');
    std::copy_n(buffer.data(), characters.size() * sizeof(wchar_t), reinterpret_cast<std::uint8_t*>(characters.data()));
    return characters;
}

}  // namespace

ErrorTextAssessment::ErrorTextAssessment(const std::vector<std::uint8_t>& buffer, std::size_t callerText) {
    std::wstring characters = Characters(buffer);
    m_capacity = characters.size();
    std::size_t terminator = characters.find(L'\0');
    m_terminated = terminator != std::wstring::npos;
    m_text = characters.substr(0, terminator);
    if (!m_terminated) return;
    // The scan starts past both the terminator and the caller's own leftover: with the terminator
    // at 2 and callerText 10, character 11 is the first one checked.
    for (std::size_t index = std::max(terminator, callerText) + 1; index < characters.size(); ++index) {
        if (characters[index] != L'\0') {
            m_afterTerminator = index;
            break;
        }
    }
}

std::wstring ErrorTextAssessment::Summary(std::size_t limit) const {
    if (m_terminated && m_text.empty()) return L"(empty: success)";
    std::wstring shown = L"\"" + text::Printable(m_text, limit) + L"\"";
    return m_terminated ? shown : shown + L" (no terminator)";
}

std::vector<std::wstring> ErrorTextAssessment::Breaches() const {
    std::vector<std::wstring> breaches;
    if (!m_terminated) {
        breaches.push_back(L"failure text not terminated within the capacity of " + std::to_wstring(m_capacity) +
                           L" characters");
    }
    if (m_afterTerminator) {
        breaches.push_back(L"wrote non-zero characters after the terminator (the first at character " +
                           std::to_wstring(*m_afterTerminator) + L")");
    }
    return breaches;
}
