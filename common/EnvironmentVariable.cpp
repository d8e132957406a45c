#include "EnvironmentVariable.h"

#include <windows.h>

std::wstring EnvironmentVariable(const wchar_t* name) {
    std::wstring value;
    DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    // Another thread may set it longer in between: read again at the new size, never cut it short.
    while (needed > value.size()) {
        value.assign(needed, L'\0');
        needed = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (needed < value.size()) {
            value.resize(needed);
            return value;
        }
    }
    return {};
}
