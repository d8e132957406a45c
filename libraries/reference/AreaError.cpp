/*
 * Builds the library's single exception from a failure kind, a path, a system code and a detail;
 * FromLastError fills the code from the calling thread's last error.
 */
#include "AreaError.h"

#include <utility>

namespace reflib {

AreaError::AreaError(Failure failure, std::wstring path, DWORD systemCode, std::wstring detail)
    : m_failure(failure), m_path(std::move(path)), m_systemCode(systemCode), m_detail(std::move(detail)) {}

AreaError AreaError::FromLastError(std::wstring path, std::wstring detail) {
    DWORD code = GetLastError();
    // Only a missing file or folder becomes NotFound; every other code becomes System, and the
    // code itself is kept either way.
    Failure failure =
        (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) ? Failure::NotFound : Failure::System;
    return AreaError(failure, std::move(path), code, std::move(detail));
}

void AreaError::SetPathIfEmpty(const std::wstring& path) {
    if (m_path.empty()) m_path = path;
}

const char* AreaError::what() const noexcept { return "encrypted-area failure"; }

}  // namespace reflib
