// The encrypted-area library's entry points, as the console calls them and as
// every library we build exports them (names pinned by each library's .def file).
#pragma once

#include <cstdint>

#define BRIMLOK_CALL __cdecl

namespace brimlok {
// Error text buffer, in UTF-16 characters, terminator included.
inline constexpr std::int32_t kErrorTextCapacity = 1024;
// Path buffer, in UTF-16 characters: 259 characters and the terminator.
inline constexpr std::int32_t kPathCapacity = 260;
// Root path list buffer, in bytes of ANSI code page text, terminator included.
inline constexpr std::int32_t kRootPathListCapacity = 102400;
// The visitor directory: made by Brimlok_CreateVisitJunctionDirectory, opened by the console in the shell.
inline constexpr wchar_t kVisitDirectory[] = L"C:\\TessavoWorkDir_Visit";
}  // namespace brimlok

extern "C" {
std::int32_t BRIMLOK_CALL Brimlok_CreateSafeBox(wchar_t* errorText, std::int32_t capacity);
std::int32_t BRIMLOK_CALL Brimlok_CreateJunction(wchar_t* errorText, std::int32_t capacity);
std::int32_t BRIMLOK_CALL Brimlok_EncFile(const wchar_t* path, wchar_t* errorText, std::int32_t capacity);
std::int32_t BRIMLOK_CALL Brimlok_DecFile(const wchar_t* path, wchar_t* errorText, std::int32_t capacity);
std::int32_t BRIMLOK_CALL Brimlok_CreateVisitJunctionDirectory();
std::int32_t BRIMLOK_CALL Brimlok_DeleteSafebox(wchar_t* errorText, std::int32_t capacity);
std::int32_t BRIMLOK_CALL Brimlok_GetRootPathList(char* list, std::int32_t capacity);
}
