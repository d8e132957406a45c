/*
 * Collects every name in a loaded module's export table by walking its image headers in memory. It
 * then finds exported names that differ from a wanted entry point only in case or in decoration.
 * NearMisses undecorates each stored name and compares it with the wanted one, ignoring case.
 */
#include "ExportNames.h"

#include <algorithm>
#include <cctype>

namespace {

bool SameIgnoringCase(std::string_view left, std::string_view right) {
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

ExportNames::ExportNames(HMODULE module) {
    const auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A module with no export directory leaves the list empty, so NearMisses then finds nothing.
    if (directory.VirtualAddress == 0 || directory.Size == 0) return;
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD index = 0; index < exports->NumberOfNames; ++index) {
        m_names.emplace_back(reinterpret_cast<const char*>(base + names[index]));
    }
}

std::string_view ExportNames::Undecorated(std::string_view name) {
    // Only one leading character is taken off. "_Brimlok_EncFile@12" becomes "Brimlok_EncFile",
    // but "Name@x" and "Name@" keep their suffix, because what follows the last '@' must be one or
    // more digits.
    if (!name.empty() && (name.front() == '_' || name.front() == '?')) name.remove_prefix(1);
    std::size_t at = name.rfind('@');
    if (at != std::string_view::npos && at + 1 < name.size() &&
        std::all_of(name.begin() + static_cast<std::ptrdiff_t>(at) + 1, name.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        name = name.substr(0, at);
    }
    return name;
}

std::vector<std::string> ExportNames::NearMisses(std::string_view name) const {
    std::vector<std::string> similar;
    for (const std::string& exported : m_names) {
        // An exact match is not a near miss, but a case variant or a decorated form is. The wanted
        // name is compared as given and is not undecorated itself.
        if (exported != name && SameIgnoringCase(Undecorated(exported), name)) similar.push_back(exported);
    }
    return similar;
}
