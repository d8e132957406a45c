// The library's entry points: each hands its arguments to the stand-in's state.
#include "StandIn.h"
#include "library/Brimlok.h"

#include <optional>
#include <string_view>

namespace {

// The console passes the path field's text; a null path is logged as empty.
std::wstring_view PathOf(const wchar_t* path) { return path == nullptr ? std::wstring_view() : path; }

}  // namespace

extern "C" {

std::int32_t BRIMLOK_CALL Brimlok_CreateSafeBox(wchar_t* errorText, std::int32_t capacity) {
    StandIn::Instance().ErrorTextCall(brimlok::EntryPoint::CreateSafeBox, std::nullopt, errorText, capacity);
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_CreateJunction(wchar_t* errorText, std::int32_t capacity) {
    StandIn::Instance().ErrorTextCall(brimlok::EntryPoint::CreateJunction, std::nullopt, errorText, capacity);
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_EncFile(const wchar_t* path, wchar_t* errorText, std::int32_t capacity) {
    StandIn::Instance().ErrorTextCall(brimlok::EntryPoint::EncFile, PathOf(path), errorText, capacity);
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_DecFile(const wchar_t* path, wchar_t* errorText, std::int32_t capacity) {
    StandIn::Instance().ErrorTextCall(brimlok::EntryPoint::DecFile, PathOf(path), errorText, capacity);
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_CreateVisitJunctionDirectory() {
    StandIn::Instance().VisitDirectoryCall();
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_DeleteSafebox(wchar_t* errorText, std::int32_t capacity) {
    StandIn::Instance().ErrorTextCall(brimlok::EntryPoint::DeleteSafebox, std::nullopt, errorText, capacity);
    return 0;
}

std::int32_t BRIMLOK_CALL Brimlok_GetRootPathList(char* list, std::int32_t capacity) {
    StandIn::Instance().RootPathListCall(list, capacity);
    return 0;
}

}  // extern "C"
