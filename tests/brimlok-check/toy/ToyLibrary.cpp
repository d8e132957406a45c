// A small library that keeps the contract, encrypts for real (see ToyCipher)
// and, like a library written for the console, needs Brimlok_CreateSafeBox
// first in its process. Each fault of BRIMLOK_TOY_FAULT is one realistic
// mistake, so the checker's tests can see each found and the library without
// it pass.
#include "ToyCipher.h"
#include "ToyState.h"
#include "common/Files.h"
#include "library/Brimlok.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>

namespace {

constexpr wchar_t kVisitFolder[] = L"C:\\TessavoWorkDir_Visit";
constexpr std::size_t kMiB = 1024 * 1024;

void Crash() { *static_cast<volatile int*>(nullptr) = 0; }

void Say(wchar_t* errorText, std::int32_t capacity, const std::wstring& text) {
    if (errorText == nullptr || capacity <= 0) return;
    std::size_t count = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    text.copy(errorText, count);
    errorText[count] = L'\0';
}

std::wstring AreaFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    return std::wstring(temp) + L"brimlok-toy-area";
}

bool IsPlainFile(const wchar_t* path) {
    DWORD attributes = path == nullptr || *path == L'\0' ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool HasNonAscii(const wchar_t* path) {
    for (; *path != L'\0'; ++path) {
        if (*path > 0x7F) return true;
    }
    return false;
}

// The mistakes a path can meet before the file is even opened.
void PathFaults(const ToyState& state, const wchar_t* path) {
    // The file name after the last backslash, taken without a look at an empty path.
    if (state.Has("empty-path-crash") && *path == L'\0') Crash();
    if (state.Has("space-crash") && std::wcschr(path, L' ') != nullptr) Crash();
    // A copy into a fixed buffer of 240 characters, as if MAX_PATH were never reached.
    if (state.Has("long-path-overflow") && std::wcslen(path) > 240) Crash();
}

// Refuses what it cannot work on; true when the file is there to be read.
bool Usable(const ToyState& state, const wchar_t* path, wchar_t* errorText, std::int32_t capacity) {
    if (!state.areaCreated) {
        Say(errorText, capacity, L"加密区未创建：请先调用 Brimlok_CreateSafeBox");
        return false;
    }
    PathFaults(state, path);
    // Opened through the ANSI functions, which cannot name every file.
    if (state.Has("cjk-refuse") && HasNonAscii(path)) {
        Say(errorText, capacity, L"无法打开文件");
        return false;
    }
    if (!IsPlainFile(path)) {
        Say(errorText, capacity, L"文件不存在或不是文件");
        return false;
    }
    return true;
}

bool Replace(const wchar_t* path, const std::string& bytes, wchar_t* errorText, std::int32_t capacity) {
    if (WriteWholeFile(path, bytes)) return true;
    Say(errorText, capacity, L"写入文件失败");
    return false;
}

// One of the ways a call can leave its caller changed, when that fault is asked for.
void LeaveCallerState(const ToyState& state, std::string_view fault) {
    if (!state.Has(fault)) return;
    if (fault == "chdir") SetCurrentDirectoryW(L"C:\\windows");
    if (fault == "fpu") {
        unsigned short control = 0x0C7F;  // round toward zero
        __asm__ volatile("fldcw %0" : : "m"(control));
    }
    if (fault == "com") CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (fault == "impersonate") ImpersonateSelf(SecurityImpersonation);
    if (fault == "thread") {
        HANDLE thread = CreateThread(
            nullptr, 0, [](void*) -> DWORD { return SleepEx(INFINITE, FALSE); }, nullptr, 0, nullptr);
        if (thread != nullptr) CloseHandle(thread);
    }
}

}  // namespace

extern "C" {

std::int32_t BRIMLOK_CALL Brimlok_CreateSafeBox(wchar_t* errorText, std::int32_t capacity) {
    ToyState& state = ToyState::Instance();
    CreateDirectoryW(AreaFolder().c_str(), nullptr);
    state.areaCreated = true;
    LeaveCallerState(state, "com");
    Say(errorText, capacity, L"");
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_CreateJunction(wchar_t* errorText, std::int32_t capacity) {
    ToyState& state = ToyState::Instance();
    if (state.Has("abort")) {
        std::fputs("toy: assertion failed: the junction's target is set\n", stderr);
        std::fflush(stderr);
        std::abort();
    }
    LeaveCallerState(state, "impersonate");
    Say(errorText, capacity, L"");
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_EncFile(const wchar_t* path, wchar_t* errorText, std::int32_t capacity) {
    ToyState& state = ToyState::Instance();
    state.encrypted = true;
    if (state.Has("enc-crash-call-3") && ++state.encryptCalls == 3) Crash();
    if (state.Has("far-overrun")) errorText[capacity + 3068] = L'!';  // 6136 bytes past the end
    // Slow, not hung: a third of a second a call, as over a network share.
    if (state.Has("slow-encrypt")) Sleep(300);
    LeaveCallerState(state, "chdir");
    if (!Usable(state, path, errorText, capacity)) return 1;
    std::string plaintext = ReadWholeFile(path);
    if (ToyCipher::IsEncrypted(plaintext)) {
        Say(errorText, capacity, L"文件已加密");
        return 1;
    }
    if (state.Has("first-mib") && plaintext.size() > kMiB) plaintext.resize(kMiB);
    if (!Replace(path, ToyCipher::Encrypt(plaintext, state.Has("xor-cipher")), errorText, capacity)) return 1;
    Say(errorText, capacity, L"");
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_DecFile(const wchar_t* path, wchar_t* errorText, std::int32_t capacity) {
    ToyState& state = ToyState::Instance();
    LeaveCallerState(state, "fpu");
    if (!Usable(state, path, errorText, capacity)) return 1;
    std::optional<std::string> plaintext = ToyCipher::Decrypt(ReadWholeFile(path));
    if (!plaintext) {
        Say(errorText, capacity, L"文件未加密");
        return 1;
    }
    // Whole 16-byte blocks only, as if the padding were never taken into account.
    if (state.Has("unaligned-garble") && plaintext->size() % 16 != 0) plaintext->resize(plaintext->size() / 16 * 16);
    if (!Replace(path, *plaintext, errorText, capacity)) return 1;
    Say(errorText, capacity, L"");
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_CreateVisitJunctionDirectory() {
    if (!ToyState::Instance().Has("visit-missing")) CreateDirectoryW(kVisitFolder, nullptr);
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_DeleteSafebox(wchar_t* errorText, std::int32_t capacity) {
    RemoveDirectoryW(kVisitFolder);
    RemoveDirectoryW(AreaFolder().c_str());
    Say(errorText, capacity, L"");
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_GetRootPathList(char* list, std::int32_t capacity) {
    ToyState& state = ToyState::Instance();
    // A pointer kept from the last encrypt, freed since.
    if (state.Has("sequence-dangling") && state.encrypted) Crash();
    LeaveCallerState(state, "thread");
    std::wstring area = AreaFolder();
    if (state.Has("list-missing")) area += L"-never-made";
    std::string text(area.begin(), area.end());  // the temporary folder's path is ASCII here
    if (state.Has("list-utf16")) text.assign(reinterpret_cast<const char*>(area.c_str()), area.size() * 2 + 1);
    if (state.Has("list-utf8")) text += "\\\xE5\x8A\xA0\xE5\xAF\x86";  // "加密" in UTF-8
    std::size_t count = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    text.copy(list, count);
    list[count] = '\0';
    return 0;
}

}  // extern "C"

#ifdef TOY_NEAR_MISS
// Exported under the names a careless build gives them.
extern "C" __declspec(dllexport) std::int32_t
    ToyDecoratedEncFile(const wchar_t* path, wchar_t* errorText, std::int32_t capacity) __asm__("_Brimlok_EncFile@12");
extern "C" std::int32_t ToyDecoratedEncFile(const wchar_t* path, wchar_t* errorText, std::int32_t capacity) {
    return Brimlok_EncFile(path, errorText, capacity);
}
extern "C" __declspec(dllexport) std::int32_t Brimlok_DeleteSafeBox(wchar_t* errorText, std::int32_t capacity) {
    return Brimlok_DeleteSafebox(errorText, capacity);
}
#endif
