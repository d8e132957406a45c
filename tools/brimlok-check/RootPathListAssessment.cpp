#include "RootPathListAssessment.h"

#include "Text.h"

#include <algorithm>

namespace {

// As the console reads it, but refusing what the code page cannot decode.
bool ValidIn(UINT codePage, const std::string& text) {
    if (text.empty()) return true;
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr,
                               0) != 0;
}

std::wstring Decoded(UINT codePage, const std::string& text) {
    if (text.empty()) return {};
    int length = static_cast<int>(text.size());
    int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(needed, 0)), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), needed);
    return wide;
}

}  // namespace

RootPathListAssessment::RootPathListAssessment(const std::vector<std::uint8_t>& buffer, UINT codePage)
    : m_capacity(buffer.size()), m_codePage(codePage) {
    auto terminator = std::find(buffer.begin(), buffer.end(), std::uint8_t{0});
    m_terminated = terminator != buffer.end();
    m_text.assign(buffer.begin(), terminator);
    m_valid = ValidIn(codePage, m_text);
}

std::wstring RootPathListAssessment::Text() const { return Decoded(m_codePage, m_text); }

std::wstring RootPathListAssessment::Summary(std::size_t limit) const {
    std::wstring shown = L"\"" + text::Printable(Decoded(m_codePage, m_text), limit) + L"\"";
    shown += L" (" + std::to_wstring(m_text.size()) + (m_text.size() == 1 ? L" byte" : L" bytes");
    return shown + (m_terminated ? L")" : L", no terminator)");
}

std::vector<std::wstring> RootPathListAssessment::Breaches() const {
    std::vector<std::wstring> breaches;
    if (!m_terminated) {
        breaches.push_back(L"root path list not terminated within the capacity of " + std::to_wstring(m_capacity) +
                           L" bytes");
    }
    if (!m_valid) {
        breaches.push_back(L"root path list is not valid text in the ANSI code page " + std::to_wstring(m_codePage) +
                           L" (MultiByteToWideChar with MB_ERR_INVALID_CHARS refuses it)");
    }
    return breaches;
}
