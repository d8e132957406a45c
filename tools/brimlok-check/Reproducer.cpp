/*
 * Builds a brimlok-check command line that runs one section again, optionally narrowed to one
 * entry point and one input, and carries over the run's options that differ from their defaults.
 * Command reads the request through a stored reference, so that request must outlive the
 * Reproducer. SectionOf maps a check id to the section name that Command takes.
 */
#include "Reproducer.h"

#include "Text.h"
#include "common/Utf8.h"

Reproducer::Reproducer(const CheckRequest& request, std::wstring libraryPath)
    : m_request(request), m_libraryPath(std::move(libraryPath)) {}

std::wstring Reproducer::Command(std::wstring_view section, std::string_view entryPoint,
                                 std::wstring_view input) const {
    std::wstring command = L"brimlok-check";
    if (m_request.destructive) command += L" --destructive";
    if (m_request.timeoutSeconds != CheckRequest::kDefaultTimeoutSeconds) {
        command += L" --timeout " + std::to_wstring(m_request.timeoutSeconds);
    }
    if (!m_request.workDir.empty()) command += L" --work-dir " + text::QuoteArgument(m_request.workDir);
    command += L" --section " + std::wstring(section);
    // An entry point that FromUtf8 cannot convert becomes an empty name after --only.
    if (!entryPoint.empty()) command += L" --only " + FromUtf8(entryPoint).value_or(L"");
    if (!input.empty()) command += L" --input " + std::wstring(input);
    if (section == L"repeat") command += L" --repeat " + std::to_wstring(m_request.repeat);
    return command + L" " + text::QuoteArgument(m_libraryPath);
}

std::wstring_view Reproducer::SectionOf(const std::string& checkId) {
    if (checkId == "sequence") return L"sequence";
    if (checkId == "inputs" || checkId == "round-trip") return L"inputs";
    if (checkId == "repeat" || checkId == "leak") return L"repeat";
    return L"contract";
}
