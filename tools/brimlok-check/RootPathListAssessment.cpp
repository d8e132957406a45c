/*
 * Reads the byte buffer that a library filled as a root path list and judges it. The constructor
 * keeps the bytes up to the first zero byte and records whether such a byte was found, whether the
 * code page decodes the kept bytes, and whether the whole buffer looks like UTF-16; the other
 * methods only read these results. Breaches cover a missing terminator, UTF-16 text and
 * undecodable bytes. Warnings cover UTF-8 under another code page and a list that names no
 * existing folder.
 */
#include "RootPathListAssessment.h"

#include "Text.h"

#include <algorithm>

namespace {

// As the console reads it, but refusing what the code page cannot decode.
bool ValidIn(UINT codePage, const std::string& text) {
    // An empty text counts as valid here, because MultiByteToWideChar returns 0 for zero length
    // just as it does for a failure.
    if (text.empty()) return true;
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr,
                               0) != 0;
}

std::wstring Decoded(UINT codePage, const std::string& text) {
    if (text.empty()) return {};
    int length = static_cast<int>(text.size());
    // Without MB_ERR_INVALID_CHARS, undecodable bytes are replaced rather than failing; a count of
    // 0 gives an empty string.
    int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(needed, 0)), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), needed);
    return wide;
}

// "C\0:\0\\\0": ASCII characters each followed by a zero byte, as UTF-16 puts them.
std::wstring AsUtf16(const std::vector<std::uint8_t>& buffer) {
    // Only the first two characters are tested: each must be a nonzero low byte followed by a zero
    // high byte, e.g. 43 00 3A 00. Reading stops at a zero character, and an odd trailing byte is
    // ignored.
    if (buffer.size() < 4 || buffer[0] == 0 || buffer[1] != 0 || buffer[2] == 0 || buffer[3] != 0) return {};
    std::wstring text;
    for (std::size_t at = 0; at + 1 < buffer.size(); at += 2) {
        wchar_t character = static_cast<wchar_t>(buffer[at] | (buffer[at + 1] << 8));
        if (character == 0) break;
        text.push_back(character);
    }
    return text;
}

bool HasHighBytes(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
}

}  // namespace

RootPathListAssessment::RootPathListAssessment(const std::vector<std::uint8_t>& buffer, UINT codePage)
    : m_capacity(buffer.size()), m_codePage(codePage) {
    auto terminator = std::find(buffer.begin(), buffer.end(), std::uint8_t{0});
    m_terminated = terminator != buffer.end();
    // Without a terminator, the text is the whole buffer.
    m_text.assign(buffer.begin(), terminator);
    m_valid = ValidIn(codePage, m_text);
    m_utf16 = AsUtf16(buffer);
}

std::vector<std::wstring> RootPathListAssessment::Paths() const {
    std::vector<std::wstring> paths;
    std::wstring text = Text();
    for (std::size_t start = 0; start < text.size();) {
        // Splits on CR or LF and drops empty pieces, so a CR LF pair between two paths yields just
        // those two paths.
        std::size_t end = std::min(text.find_first_of(L"\r\n", start), text.size());
        if (end > start) paths.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

std::vector<std::wstring> RootPathListAssessment::Warnings() const {
    std::vector<std::wstring> warnings;
    // UTF-16 or undecodable text is already a breach, so no warning is added on top of it.
    if (!m_utf16.empty() || !m_valid) return warnings;
    // Only bytes at or above 0x80 can read differently in UTF-8 and in the ANSI code page, so pure
    // ASCII never warns.
    if (m_codePage != CP_UTF8 && HasHighBytes(m_text) && ValidIn(CP_UTF8, m_text)) {
        warnings.push_back(L"root path list looks like UTF-8 (\"" + text::Printable(Decoded(CP_UTF8, m_text), 60) +
                           L"\") while the ANSI code page is " + std::to_wstring(m_codePage) +
                           L": the console shows it as \"" + text::Printable(Text(), 60) + L"\"");
    }
    std::vector<std::wstring> paths = Paths();
    bool any = std::any_of(paths.begin(), paths.end(), [](const std::wstring& path) {
        DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    });
    if (!any) warnings.push_back(L"root path list names no existing folder");
    return warnings;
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
    // When the buffer looks like UTF-16, this breach replaces the decoding one.
    if (!m_utf16.empty()) {
        breaches.push_back(L"root path list is UTF-16 text (\"" + text::Printable(m_utf16, 60) +
                           L"\") written into the byte buffer: the console reads it as \"" +
                           text::Printable(Text(), 60) + L"\"; write it in the ANSI code page");
    } else if (!m_valid) {
        breaches.push_back(L"root path list is not valid text in the ANSI code page " + std::to_wstring(m_codePage) +
                           L" (MultiByteToWideChar with MB_ERR_INVALID_CHARS refuses it)");
    }
    return breaches;
}
