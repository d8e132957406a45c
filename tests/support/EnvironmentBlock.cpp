/*
 * Builds a child's environment block from this process's own strings, dropping each inherited
 * entry whose name the caller sets and appending the caller's entries after the rest.
 */
#include "EnvironmentBlock.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <memory>

namespace {

void FreeStrings(wchar_t* strings) { FreeEnvironmentStringsW(strings); }

// Variable names are compared without regard to case, as Windows does.
bool SameName(const std::wstring& left, const std::wstring& right) {
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

void Append(std::vector<wchar_t>& block, const std::wstring& entry) {
    // The range runs one past size(), so the string's null terminator is copied as the entry's
    // end.
    block.insert(block.end(), entry.c_str(), entry.c_str() + entry.size() + 1);
}

}  // namespace

std::vector<wchar_t> EnvironmentBlock(const EnvironmentVariables& variables) {
    std::vector<wchar_t> block;
    std::unique_ptr<wchar_t, decltype(&FreeStrings)> inherited(GetEnvironmentStringsW(), &FreeStrings);
    // Walks the inherited block entry by entry up to the empty entry that ends it; the unique_ptr
    // hands the block back to FreeEnvironmentStringsW.
    for (const wchar_t* entry = inherited.get(); *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        std::wstring line = entry;
        // The search starts after the first character: the per-drive entries are named "=C:".
        std::wstring name = line.substr(0, line.find(L'=', 1));
        bool replaced = std::any_of(variables.begin(), variables.end(),
                                    [&](const auto& variable) { return SameName(variable.first, name); });
        if (!replaced) Append(block, line);
    }
    // The given entries go last, in the caller's order, not sorted among the inherited ones.
    for (const auto& [name, value] : variables) Append(block, name + L"=" + value);
    block.push_back(L'\0');
    return block;
}
