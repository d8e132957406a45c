#include "StepRunner.h"

#include "Faults.h"
#include "Leaks.h"
#include "Mischief.h"
#include "OutsideCallFaults.h"
#include "common/Files.h"
#include "common/Utf8.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace {

std::size_t Units(const void* buffer, std::int32_t capacity) {
    return buffer == nullptr || capacity <= 0 ? 0 : static_cast<std::size_t>(capacity);
}

void Crash() {
    // Volatile on both levels: GCC dropped a plain store through an opaque
    // pointer, and the console must see a real access violation at address 0.
    volatile int* volatile target = nullptr;
    *target = 0;
}

// A library stuck on a lock or a pipe that never answers: the caller waits
// forever, and the machine is not kept busy while it does.
[[noreturn]] void Hang() {
    for (;;) Sleep(INFINITE);
}

// The digits 0-9 over and over: easy to recognise and to count in a dump.
template <class Unit>
void WritePattern(Unit* buffer, std::size_t count) {
    for (std::size_t index = 0; index < count; ++index) buffer[index] = static_cast<Unit>('0' + index % 10);
}

// Backwards from the unit before the start, as an index gone below zero writes: through a
// volatile pointer, so the compiler keeps every store.
template <class Unit>
void WriteBefore(Unit* buffer, std::size_t count) {
    volatile Unit* target = buffer;
    for (std::size_t distance = 1; distance <= count; ++distance) {
        target[-static_cast<std::ptrdiff_t>(distance)] = static_cast<Unit>('0' + distance % 10);
    }
}

// Cut so the terminator still fits; nothing at all without room for it.
template <class Unit>
void WriteTerminated(Unit* buffer, std::size_t units, std::basic_string_view<Unit> text) {
    if (units == 0) return;
    std::size_t length = std::min(text.size(), units - 1);
    std::copy_n(text.data(), length, buffer);
    buffer[length] = 0;
}

// Never past the terminator's place: "fill" stays in bounds, "overrun" is for that.
void WriteFill(wchar_t* buffer, std::size_t units, std::size_t count) {
    if (units == 0) return;
    std::size_t length = std::min(count, units - 1);
    WritePattern(buffer, length);
    buffer[length] = L'\0';
}

void WriteRepeated(wchar_t* buffer, std::size_t units, std::wstring_view text) {
    for (std::size_t index = 0; index < units; ++index) buffer[index] = text[index % text.size()];
}

// The file's bytes, with a terminator only when they leave room for one.
void CopyFileInto(const std::wstring& path, char* list, std::size_t units) {
    DWORD error = 0;
    std::optional<std::string> bytes = ReadFileBytes(path, units, error);
    if (!bytes) {
        std::wstring why = L"BrimlokStandIn: cannot read " + path + L", error " + std::to_wstring(error);
        WriteTerminated<char>(list, units, ToAnsi(why));
        return;
    }
    std::copy(bytes->begin(), bytes->end(), list);
    if (bytes->size() < units) list[bytes->size()] = '\0';
}

// Crash, hang and leak act the same whatever the entry point was handed.
void RunBufferless(const Step& step) {
    if (step.action == Action::Crash) Crash();
    if (step.action == Action::Hang) Hang();
    if (IsFault(step.action)) RaiseFault(step.action);
    if (step.action == Action::Leak) Leak(step.text);
    if (IsMischief(step.action)) DoMischief(step);
    if (IsOutsideCallFault(step.action)) SetUpOutsideCallFault(step.action);
}

}  // namespace

void RunOnErrorText(const Step& step, wchar_t* errorText, std::int32_t capacity) {
    RunBufferless(step);
    std::size_t units = Units(errorText, capacity);
    switch (step.action) {
        case Action::Empty:
        case Action::Leak:
        case Action::HeapOverrunFreed:
        case Action::HeapOverrunKept:
        case Action::OwnBox:
        case Action::Leave:
            WriteTerminated<wchar_t>(errorText, units, L"");
            break;
        case Action::Fail:
        case Action::QuitFail:
        case Action::Broken:
            WriteTerminated<wchar_t>(errorText, units, step.text);
            break;
        case Action::ReportState:
            WriteTerminated<wchar_t>(errorText, units, CallerStateText());
            break;
        case Action::Unterminated:
            WriteRepeated(errorText, units, step.text);
            break;
        case Action::Fill:
            WriteFill(errorText, units, step.count);
            break;
        case Action::Overrun:
            WritePattern(errorText, units + step.count);
            break;
        case Action::Underrun:
            WriteBefore(errorText, step.count);
            WriteTerminated<wchar_t>(errorText, units, L"");
            break;
        default:
            break;
    }
}

void RunOnRootPathList(const Step& step, char* list, std::int32_t capacity) {
    RunBufferless(step);
    std::size_t units = Units(list, capacity);
    switch (step.action) {
        case Action::Empty:
        case Action::Leak:
        case Action::HeapOverrunFreed:
        case Action::HeapOverrunKept:
        case Action::OwnBox:
        case Action::Leave:
            WriteTerminated<char>(list, units, "");
            break;
        case Action::File:
            CopyFileInto(step.text, list, units);
            break;
        case Action::Broken:
            WriteTerminated<char>(list, units, ToAnsi(step.text));
            break;
        case Action::Overrun:
            WritePattern(list, units + step.count);
            break;
        case Action::Underrun:
            WriteBefore(list, step.count);
            WriteTerminated<char>(list, units, "");
            break;
        default:
            break;
    }
}

void RunOnVisitDirectory(const Step& step) {
    RunBufferless(step);
    switch (step.action) {
        case Action::Mkdir:
            CreateDirectoryW(step.text.c_str(), nullptr);
            break;
        case Action::Broken:
            // No buffer to say it in: the debugger output is the only channel left.
            OutputDebugStringW(step.text.c_str());
            break;
        default:
            break;
    }
}
