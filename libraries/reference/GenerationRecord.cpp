#include "GenerationRecord.h"

#include "AreaError.h"

#include <windows.h>

#include <algorithm>
#include <array>

namespace reflib {

namespace {

constexpr std::size_t kRecordSize = sizeof(AreaId) + 8;

}  // namespace

GenerationRecord::GenerationRecord(const std::wstring& folder) : m_name(folder) {
    // One value per folder, named by its path in upper case: paths compare without case.
    CharUpperBuffW(m_name.data(), static_cast<DWORD>(m_name.size()));
}

std::optional<Generation> GenerationRecord::Read() const {
    std::array<std::uint8_t, kRecordSize> bytes{};
    DWORD size = static_cast<DWORD>(bytes.size());
    DWORD type = 0;
    LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, kKey, m_name.c_str(), RRF_RT_REG_BINARY, &type, bytes.data(), &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (status != ERROR_SUCCESS) throw AreaError(Failure::System, Location(), static_cast<DWORD>(status));
    if (size != kRecordSize) throw AreaError(Failure::System, Location(), ERROR_INVALID_DATA);
    Generation generation;
    std::copy_n(bytes.begin(), generation.id.size(), generation.id.begin());
    for (std::size_t i = generation.id.size(); i < bytes.size(); ++i)
        generation.number = (generation.number << 8) | bytes[i];
    return generation;
}

void GenerationRecord::Write(const Generation& generation) const {
    std::array<std::uint8_t, kRecordSize> bytes{};
    std::copy(generation.id.begin(), generation.id.end(), bytes.begin());
    for (std::size_t i = 0; i < 8; ++i)
        bytes[generation.id.size() + i] = static_cast<std::uint8_t>(generation.number >> (56 - 8 * i));
    LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, kKey, m_name.c_str(), REG_BINARY, bytes.data(),
                                     static_cast<DWORD>(bytes.size()));
    if (status != ERROR_SUCCESS) throw AreaError(Failure::System, Location(), static_cast<DWORD>(status));
}

void GenerationRecord::Erase() const {
    LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, m_name.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        throw AreaError(Failure::System, Location(), static_cast<DWORD>(status));
}

std::wstring GenerationRecord::Location() const {
    return std::wstring(L"HKEY_CURRENT_USER\\") + kKey + L"，值“" + m_name + L"”";
}

}  // namespace reflib
