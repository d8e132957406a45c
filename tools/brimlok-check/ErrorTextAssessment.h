// What an error text buffer holds after a call that returned: the failure
// text (empty means success), whether it is terminated within the capacity,
// and whether anything was written after its terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ErrorTextAssessment {
public:
    // `callerText` characters at the start were the caller's own (a leftover it
    // passed in), so what lies after them is not held against the library.
    explicit ErrorTextAssessment(const std::vector<std::uint8_t>& buffer, std::size_t callerText = 0);

    std::size_t Capacity() const { return m_capacity; }
    bool Terminated() const { return m_terminated; }
    // Up to the terminator, or the whole buffer when there is none.
    const std::wstring& Text() const { return m_text; }
    // The first non-zero character after the terminator, if any.
    std::optional<std::size_t> WrittenAfterTerminator() const { return m_afterTerminator; }

    // For the table: "(empty: success)" or the text, quoted and cut.
    // Cut to `limit` characters with an ellipsis; --full passes no limit.
    static constexpr std::size_t kShownCharacters = 60;
    std::wstring Summary(std::size_t limit = kShownCharacters) const;
    std::vector<std::wstring> Breaches() const;

private:
    std::size_t m_capacity = 0;
    bool m_terminated = false;
    std::wstring m_text;
    std::optional<std::size_t> m_afterTerminator;
};
