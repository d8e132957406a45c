// Message maps: static tables of {message or command, thunk} rows, each class's
// table chained to its base class's table. A thunk is made by a template over
// the handler itself, so a handler of the wrong signature does not compile and
// no function pointer is ever cast.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <type_traits>

class CCmdTarget;

using MessageThunk = LRESULT (*)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);

struct MessageMapEntry {
    UINT message;  // WM_COMMAND for command entries
    UINT code;     // notification code of a command entry (BN_CLICKED is 0, like a plain command)
    UINT id;       // control or command id of a command entry
    MessageThunk thunk;
};

struct MessageMap {
    const MessageMap* base;
    const MessageMapEntry* entries;
    std::size_t count;

    template <std::size_t N>
    constexpr MessageMap(const MessageMap* baseMap, const MessageMapEntry (&rows)[N])
        : base(baseMap), entries(rows), count(N) {}
    constexpr explicit MessageMap(const MessageMap* baseMap) : base(baseMap), entries(nullptr), count(0) {}

    // The first row, in this map or the maps it chains to, for the message.
    const MessageMapEntry* Find(UINT message, UINT code, UINT id) const;
};

namespace messagemap {

template <class Pointer>
struct MemberOf;
template <class C, class R, class... Args>
struct MemberOf<R (C::*)(Args...)> {
    using Class = C;
};
template <auto Handler>
using ClassOf = typename MemberOf<decltype(Handler)>::Class;

template <auto Handler>
LRESULT CallPlain(CCmdTarget& target, WPARAM, LPARAM) {
    static_assert(std::is_same_v<decltype(Handler), void (ClassOf<Handler>::*)()>, "handler must be void()");
    (static_cast<ClassOf<Handler>&>(target).*Handler)();
    return 0;
}

template <auto Handler>
LRESULT CallDrop(CCmdTarget& target, WPARAM wParam, LPARAM) {
    static_assert(std::is_same_v<decltype(Handler), void (ClassOf<Handler>::*)(HDROP)>, "handler must be void(HDROP)");
    (static_cast<ClassOf<Handler>&>(target).*Handler)(reinterpret_cast<HDROP>(wParam));
    return 0;
}

template <auto Handler>
LRESULT CallQueryIcon(CCmdTarget& target, WPARAM, LPARAM) {
    static_assert(std::is_same_v<decltype(Handler), HCURSOR (ClassOf<Handler>::*)()>, "handler must be HCURSOR()");
    return reinterpret_cast<LRESULT>((static_cast<ClassOf<Handler>&>(target).*Handler)());
}

template <auto Handler>
LRESULT CallMessage(CCmdTarget& target, WPARAM wParam, LPARAM lParam) {
    static_assert(std::is_same_v<decltype(Handler), LRESULT (ClassOf<Handler>::*)(WPARAM, LPARAM)>,
                  "handler must be LRESULT(WPARAM, LPARAM)");
    return (static_cast<ClassOf<Handler>&>(target).*Handler)(wParam, lParam);
}

}  // namespace messagemap

template <auto Handler>
constexpr MessageMapEntry OnWmPaint() {
    return {WM_PAINT, 0, 0, &messagemap::CallPlain<Handler>};
}
template <auto Handler>
constexpr MessageMapEntry OnWmDropFiles() {
    return {WM_DROPFILES, 0, 0, &messagemap::CallDrop<Handler>};
}
template <auto Handler>
constexpr MessageMapEntry OnWmQueryDragIcon() {
    return {WM_QUERYDRAGICON, 0, 0, &messagemap::CallQueryIcon<Handler>};
}
// Any message, with its parameters as they came.
template <UINT Message, auto Handler>
constexpr MessageMapEntry OnMessage() {
    return {Message, 0, 0, &messagemap::CallMessage<Handler>};
}
// A command or a button's click: a click's notification code BN_CLICKED is 0,
// the code of a plain command, so one row serves both.
template <UINT Id, auto Handler>
constexpr MessageMapEntry OnCommand() {
    return {WM_COMMAND, BN_CLICKED, Id, &messagemap::CallPlain<Handler>};
}
