/*
 * Keeps one Generation per area folder as a REG_BINARY value under a fixed key in
 * HKEY_CURRENT_USER. The value is named by the folder's final path in upper case, and the path as
 * given, also in upper case, serves as a second name. Read tries the final-path name and then the
 * other. Write stores only under the final-path name, and Erase removes both.
 */
#include "GenerationRecord.h"

#include "AreaError.h"
#include "PathIdentity.h"

#include <windows.h>

#include <algorithm>
#include <array>

namespace reflib {

namespace {

// The area id bytes, followed by the generation number as 8 big-endian bytes.
constexpr std::size_t kRecordSize = sizeof(AreaId) + 8;

std::wstring Upper(std::wstring text) {
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// A folder that cannot be opened has no other spelling to find.
std::wstring FinalPathOr(const std::wstring& folder) {
    try {
        return PathIdentity::FinalPathOf(folder);
    } catch (const AreaError&) {
        return folder;
    }
}

}  // namespace

GenerationRecord::GenerationRecord(const std::wstring& folder)
    : m_name(Upper(FinalPathOr(folder))), m_spelledName(Upper(folder)) {}

std::optional<Generation> GenerationRecord::Read() const {
    std::optional<Generation> found = ReadValue(m_name);
    // The second lookup is skipped when both names are the same.
    if (!found && m_spelledName != m_name) found = ReadValue(m_spelledName);
    return found;
}

std::optional<Generation> GenerationRecord::ReadValue(const std::wstring& name) const {
    std::array<std::uint8_t, kRecordSize> bytes{};
    DWORD size = static_cast<DWORD>(bytes.size());
    DWORD type = 0;
    LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kKey, name.c_str(), RRF_RT_REG_BINARY | RRF_NOEXPAND, &type,
                                  bytes.data(), &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    // ERROR_MORE_DATA means the stored value is longer than the buffer, and the size test catches
    // a shorter one; RRF_RT_REG_BINARY makes any other type fail with ERROR_UNSUPPORTED_TYPE.
    if (status == ERROR_MORE_DATA || status == ERROR_UNSUPPORTED_TYPE ||
        (status == ERROR_SUCCESS && size != kRecordSize))
        throw AreaError(Failure::RecordDamaged, LocationOf(name), ERROR_INVALID_DATA,
                        L"应为 " + std::to_wstring(kRecordSize) + L" 字节的 REG_BINARY 值");
    if (status != ERROR_SUCCESS) throw AreaError(Failure::System, LocationOf(name), static_cast<DWORD>(status));
    Generation generation;
    std::copy_n(bytes.begin(), generation.id.size(), generation.id.begin());
    // Big-endian: trailing bytes 00 00 00 00 00 00 01 02 give 258.
    for (std::size_t i = generation.id.size(); i < bytes.size(); ++i)
        generation.number = (generation.number << 8) | bytes[i];
    return generation;
}

void GenerationRecord::Write(const Generation& generation) const {
    std::array<std::uint8_t, kRecordSize> bytes{};
    std::copy(generation.id.begin(), generation.id.end(), bytes.begin());
    // Shifts run from 56 down to 0, in the order ReadValue decodes.
    for (std::size_t i = 0; i < 8; ++i)
        bytes[generation.id.size() + i] = static_cast<std::uint8_t>(generation.number >> (56 - 8 * i));
    LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, kKey, m_name.c_str(), REG_BINARY, bytes.data(),
                                     static_cast<DWORD>(bytes.size()));
    if (status != ERROR_SUCCESS) throw AreaError(Failure::System, Location(), static_cast<DWORD>(status));
}

void GenerationRecord::Erase() const {
    for (const std::wstring& name : {m_name, m_spelledName}) {
        LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, name.c_str());
        // A missing value is accepted, so erasing twice does not throw, and neither does the
        // second delete when both names are the same.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            throw AreaError(Failure::System, LocationOf(name), static_cast<DWORD>(status));
    }
}

std::wstring GenerationRecord::LocationOf(const std::wstring& name) {
    return std::wstring(L"HKEY_CURRENT_USER\\") + kKey + L"，值“" + name + L"”";
}

}  // namespace reflib
