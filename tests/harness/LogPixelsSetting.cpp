/*
 * Sets LogPixels for as long as the object lives. The constructor reads the old value before
 * writing the new one. The destructor writes the old value back, or deletes the value when there
 * was none to read.
 */
#include "LogPixelsSetting.h"

#include <stdexcept>

namespace {

constexpr wchar_t kKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kValue[] = L"LogPixels";

std::optional<DWORD> Read() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // A value that is missing or not a REG_DWORD reads as nothing.
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void Write(DWORD dpi) {
    if (RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &dpi, sizeof(dpi)) != ERROR_SUCCESS)
        throw std::runtime_error("cannot set LogPixels");
}

void Remove() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue); }

}  // namespace

LogPixelsSetting::LogPixelsSetting(DWORD dpi) : m_previous(Read()) { Write(dpi); }

LogPixelsSetting::~LogPixelsSetting() {
    if (m_previous)
        Write(*m_previous);
    else
        Remove();
}
