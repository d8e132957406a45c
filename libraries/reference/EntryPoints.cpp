// The seven entry points the console calls. No exception crosses this boundary:
// every failure becomes a terminated text within the caller's capacity.
#include "AnsiPath.h"
#include "Area.h"
#include "AreaError.h"
#include "AreaSettings.h"
#include "FailureText.h"
#include "TextBuffer.h"
#include "library/Brimlok.h"

#include <windows.h>

#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using reflib::Area;
using reflib::AreaError;
using reflib::AreaSettings;
using reflib::FailureText;
using reflib::TextBuffer;

// Used when the full text cannot be built: if joining the operation name to the reason throws, the
// reason alone is written, so some text still reaches the caller.
void Report(wchar_t* errorText, std::int32_t capacity, const wchar_t* operation, const wchar_t* reason) noexcept {
    try {
        TextBuffer::Write(errorText, capacity, std::wstring(operation) + L"失败：" + reason);
    } catch (...) {
        TextBuffer::Write(errorText, capacity, reason);
    }
}

// An action returns nothing, or a notice: it did its work and still has something to say.
template <class Action>
std::int32_t Run(const wchar_t* operation, wchar_t* errorText, std::int32_t capacity, Action action) noexcept {
    try {
        // Stays empty unless the action returns one; on success the caller gets an empty text, or
        // the notice composed under the success word.
        Area::Notice notice;
        if constexpr (std::is_void_v<decltype(action())>)
            action();
        else
            notice = action();
        TextBuffer::Write(errorText, capacity, notice ? FailureText::Compose(operation, *notice) : std::wstring());
        // Returns 1 on success, notices included; every catch below falls through to return 0.
        return 1;
    } catch (const AreaError& error) {
        try {
            // Composing can itself run out of memory; the nested catch then writes a fixed reason
            // instead.
            TextBuffer::Write(errorText, capacity, FailureText::Compose(operation, error));
        } catch (...) {
            Report(errorText, capacity, operation, L"内存不足，无法说明原因。");
        }
    } catch (const std::bad_alloc&) {
        Report(errorText, capacity, operation, L"内存不足。");
    } catch (...) {
        Report(errorText, capacity, operation, L"内部错误。");
    }
    return 0;
}

// Each entry point builds a fresh Area from the environment's settings, so nothing is kept between
// calls.
Area CurrentArea() { return Area(AreaSettings::FromEnvironment()); }

// A null path becomes an empty string and is handed to the Area like any other path.
std::wstring PathArgument(const wchar_t* path) { return path == nullptr ? std::wstring() : std::wstring(path); }

}  // namespace

extern "C" {

std::int32_t BRIMLOK_CALL Brimlok_CreateSafeBox(wchar_t* errorText, std::int32_t capacity) {
    return Run(L"创建加密区", errorText, capacity, [] { return CurrentArea().Create(); });
}

std::int32_t BRIMLOK_CALL Brimlok_CreateJunction(wchar_t* errorText, std::int32_t capacity) {
    return Run(L"创建加密区链接", errorText, capacity, [] { CurrentArea().CreateLink(); });
}

std::int32_t BRIMLOK_CALL Brimlok_EncFile(const wchar_t* path, wchar_t* errorText, std::int32_t capacity) {
    return Run(L"加密", errorText, capacity, [path] { CurrentArea().Encrypt(PathArgument(path)); });
}

std::int32_t BRIMLOK_CALL Brimlok_DecFile(const wchar_t* path, wchar_t* errorText, std::int32_t capacity) {
    return Run(L"解密", errorText, capacity, [path] { return CurrentArea().Decrypt(PathArgument(path)); });
}

// Gives back only 1 or 0 with no text; an existing entry of that name counts as success.
std::int32_t BRIMLOK_CALL Brimlok_CreateVisitJunctionDirectory() {
    if (CreateDirectoryW(brimlok::kVisitDirectory, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 1;
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_DeleteSafebox(wchar_t* errorText, std::int32_t capacity) {
    return Run(L"删除加密区", errorText, capacity, [] { CurrentArea().Delete(); });
}

std::int32_t BRIMLOK_CALL Brimlok_GetRootPathList(char* list, std::int32_t capacity) {
    try {
        std::vector<std::string> lines;
        // Each root path is converted to an ANSI line; any exception, from the area or the
        // conversion, ends in the catch below.
        for (const std::wstring& path : CurrentArea().RootPaths()) lines.push_back(reflib::AnsiPath::From(path));
        TextBuffer::WriteAnsiLines(list, capacity, lines);
        return 1;
    } catch (...) {
        // On failure the buffer still gets an empty list, so the caller never reads stale text.
        TextBuffer::WriteAnsiLines(list, capacity, {});
        return 0;
    }
}

}  // extern "C"
