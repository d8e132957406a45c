// The library's entry points: each hands its arguments to the stand-in's state.
#include "StandIn.h"
#include "library/Brimlok.h"

#include <optional>
#include <string_view>

namespace {

// The console passes the path field's text; a null path is logged as empty.
std::wstring_view PathOf(const wchar_t* path) { return path == nullptr ? std::wstring_view() : path; }

}  // namespace

// On x86-64 each entry point is a few instructions of assembly around its C++
// body (below), so that it can leave the caller's state as a broken library
// would; the 32-bit build exports the bodies themselves.
#if defined(__x86_64__)
#define STANDIN_BODY(name) StandIn_##name
#else
#define STANDIN_BODY(name) name
#endif

extern "C" {

std::int32_t BRIMLOK_CALL STANDIN_BODY(Brimlok_CreateSafeBox)(wchar_t* errorText, std::int32_t capacity) {
    StandIn::Instance().ErrorTextCall(brimlok::EntryPoint::CreateSafeBox, std::nullopt, errorText, capacity);
    return 0;
}

std::int32_t BRIMLOK_CALL STANDIN_BODY(Brimlok_CreateJunction)(wchar_t* errorText, std::int32_t capacity) {
    StandIn::Instance().ErrorTextCall(brimlok::EntryPoint::CreateJunction, std::nullopt, errorText, capacity);
    return 0;
}

std::int32_t BRIMLOK_CALL STANDIN_BODY(Brimlok_EncFile)(const wchar_t* path, wchar_t* errorText,
                                                        std::int32_t capacity) {
    StandIn::Instance().ErrorTextCall(brimlok::EntryPoint::EncFile, PathOf(path), errorText, capacity);
    return 0;
}

std::int32_t BRIMLOK_CALL STANDIN_BODY(Brimlok_DecFile)(const wchar_t* path, wchar_t* errorText,
                                                        std::int32_t capacity) {
    StandIn::Instance().ErrorTextCall(brimlok::EntryPoint::DecFile, PathOf(path), errorText, capacity);
    return 0;
}

std::int32_t BRIMLOK_CALL STANDIN_BODY(Brimlok_CreateVisitJunctionDirectory)() {
    StandIn::Instance().VisitDirectoryCall();
    return 0;
}

std::int32_t BRIMLOK_CALL STANDIN_BODY(Brimlok_DeleteSafebox)(wchar_t* errorText, std::int32_t capacity) {
    StandIn::Instance().ErrorTextCall(brimlok::EntryPoint::DeleteSafebox, std::nullopt, errorText, capacity);
    return 0;
}

std::int32_t BRIMLOK_CALL STANDIN_BODY(Brimlok_GetRootPathList)(char* list, std::int32_t capacity) {
    StandIn::Instance().RootPathListCall(list, capacity);
    return 0;
}

}  // extern "C"

#if defined(__x86_64__)
// Each entry point calls its body with the convention's shadow space and then
// jumps to StandInDepart with the stack as it found it. Unwind data of its
// own, so the faults raised in the bodies pass through it to the caller.
asm(R"(
    .intel_syntax noprefix
    .macro STANDIN_ENTRY name
    .text
    .globl \name
    .def \name; .scl 2; .type 32; .endef
    .seh_proc \name
\name:
    sub rsp, 40
    .seh_stackalloc 40
    .seh_endprologue
    call StandIn_\name
    add rsp, 40
    jmp StandInDepart
    .seh_endproc
    .endm
    STANDIN_ENTRY Brimlok_CreateSafeBox
    STANDIN_ENTRY Brimlok_CreateJunction
    STANDIN_ENTRY Brimlok_EncFile
    STANDIN_ENTRY Brimlok_DecFile
    STANDIN_ENTRY Brimlok_CreateVisitJunctionDirectory
    STANDIN_ENTRY Brimlok_DeleteSafebox
    STANDIN_ENTRY Brimlok_GetRootPathList
    .att_syntax prefix
)");
#endif
