// A Brimlok.dll that does nothing: the area call succeeds at once and the link
// call refuses with a fixed text, as the reference library's does under Wine.
// The console started with it shows what the console's own start costs.
#include "library/Brimlok.h"

#include <cwchar>

namespace {

void Write(wchar_t* text, std::int32_t capacity, const wchar_t* what) {
    if (text == nullptr || capacity <= 0) return;
    std::wcsncpy(text, what, static_cast<std::size_t>(capacity) - 1);
    text[capacity - 1] = L'\0';
}

}  // namespace

extern "C" {

std::int32_t BRIMLOK_CALL Brimlok_CreateSafeBox(wchar_t* errorText, std::int32_t capacity) {
    Write(errorText, capacity, L"");
    return 1;
}

std::int32_t BRIMLOK_CALL Brimlok_CreateJunction(wchar_t* errorText, std::int32_t capacity) {
    Write(errorText, capacity, L"创建加密区链接失败：此文件系统不支持目录联接（junction）。");
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_EncFile(const wchar_t*, wchar_t* errorText, std::int32_t capacity) {
    Write(errorText, capacity, L"");
    return 1;
}

std::int32_t BRIMLOK_CALL Brimlok_DecFile(const wchar_t*, wchar_t* errorText, std::int32_t capacity) {
    Write(errorText, capacity, L"");
    return 1;
}

std::int32_t BRIMLOK_CALL Brimlok_CreateVisitJunctionDirectory() { return 1; }

std::int32_t BRIMLOK_CALL Brimlok_DeleteSafebox(wchar_t* errorText, std::int32_t capacity) {
    Write(errorText, capacity, L"");
    return 1;
}

std::int32_t BRIMLOK_CALL Brimlok_GetRootPathList(char* list, std::int32_t capacity) {
    if (list != nullptr && capacity > 0) list[0] = '\0';
    return 1;
}

}  // extern "C"
