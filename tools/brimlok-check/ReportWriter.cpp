/*
 * Creates or truncates the report file, which others may read meanwhile, and hands each line or
 * raw byte run straight to WriteFile; a file that cannot be opened throws SystemError.
 */
#include "ReportWriter.h"

#include "common/SystemError.h"

ReportWriter::ReportWriter(const std::wstring& path)
    : m_file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr)) {
    if (m_file.get() == INVALID_HANDLE_VALUE) {
        // Drops the invalid value from the handle before throwing.
        m_file.release();
        throw SystemError(L"CreateFileW " + path);
    }
}

void ReportWriter::Line(std::string_view line) const {
    // Copied so the newline goes out in the same write as the line.
    std::string text(line);
    text.push_back('\n');
    Raw(text.data(), text.size());
}

void ReportWriter::Raw(const char* text, std::size_t length) const {
    DWORD written = 0;
    WriteFile(m_file.get(), text, static_cast<DWORD>(length), &written, nullptr);
}
