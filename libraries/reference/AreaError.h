// The one exception type of the library: a failure, the path it concerns,
// the system's error code (0 when none applies) and a detail for the text.
#pragma once

#include "Failure.h"

#include <windows.h>

#include <exception>
#include <string>

namespace reflib {

class AreaError : public std::exception {
public:
    AreaError(Failure failure, std::wstring path, DWORD systemCode = 0, std::wstring detail = {});

    // The calling thread's last error, for the path concerned.
    static AreaError FromLastError(std::wstring path, std::wstring detail = {});

    Failure failure() const noexcept { return m_failure; }
    const std::wstring& path() const noexcept { return m_path; }
    DWORD systemCode() const noexcept { return m_systemCode; }
    const std::wstring& detail() const noexcept { return m_detail; }
    // Errors from the stream cipher know no path; the file layer adds it.
    void SetPathIfEmpty(const std::wstring& path);
    // For a refusal over unusable metadata: whether the key copy opens now, so the text
    // promises only what is true of the files on disk.
    void SetKeyCopySound(bool sound) noexcept { m_keyCopySound = sound; }
    bool keyCopySound() const noexcept { return m_keyCopySound; }

    const char* what() const noexcept override;

private:
    Failure m_failure;
    std::wstring m_path;
    DWORD m_systemCode;
    std::wstring m_detail;
    bool m_keyCopySound = true;
};

}  // namespace reflib
