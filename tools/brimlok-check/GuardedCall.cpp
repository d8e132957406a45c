/*
 * Makes one call into the library from the child and writes each step to the report: an announce
 * line, the buffer's address and size, a "phase call" marker, then, once the call returns, its
 * duration, the sentinel's state, the bytes written and any change to the caller's state. Make
 * drives this sequence. Invoke casts the found address to the probe's declared type and times only
 * the call itself. Describe writes what the buffer and the disk hold afterwards. Every line before
 * the call is written first, so a crash inside it still leaves the call and its input in the
 * report.
 */
#include "GuardedCall.h"

#include "CallerState.h"
#include "ErrorTextAssessment.h"
#include "ResourceCounters.h"
#include "Text.h"
#include "common/ProcAddress.h"
#include "common/Utf8.h"
#include "library/Brimlok.h"

#include <algorithm>
#include <cstdio>

namespace {

// GetProcAddress gives an untyped pointer; the declaration in the library header gives the type.
template <class Function>
Function As(FARPROC found) {
    return AsFunction<Function>(found);
}

// Writes the buffer's start address in hex and its size in bytes; 64 characters hold both for any
// 64-bit address.
std::string LayoutLine(const GuardPagedBuffer& buffer) {
    char line[64];
    std::snprintf(line, sizeof line, "layout %llx %zu",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(buffer.As<std::uint8_t>())),
                  buffer.Bytes());
    return line;
}

std::string DurationLine(const char* key, double microseconds) {
    char line[48];
    std::snprintf(line, sizeof line, "%s %.1f", key, microseconds);
    return line;
}

// Cleared as the console clears it, or holding the leftover of a failed area creation.
void Prepare(const GuardPagedBuffer& buffer, Probe probe) {
    // Every probe starts from a zeroed buffer, and only the leftover probe then puts the caller's
    // text at its start.
    buffer.Clear();
    if (probe == Probe::CreateJunctionLeftover) {
        std::copy(kLeftoverText.begin(), kLeftoverText.end(), buffer.As<wchar_t>());
    }
}

// Up to the last byte that is not zero: the reader fills the rest with zeros again.
std::vector<std::uint8_t> Written(const GuardPagedBuffer& buffer) {
    std::vector<std::uint8_t> contents = buffer.Contents();
    // Trailing zeros are trimmed, so bytes 41 42 00 00 give 41 42. An all-zero buffer gives an
    // empty vector, because the reverse search ends at rend, whose base is begin.
    auto last = std::find_if(contents.rbegin(), contents.rend(), [](std::uint8_t byte) { return byte != 0; });
    contents.erase(last.base(), contents.end());
    return contents;
}

double Microseconds(LARGE_INTEGER start, LARGE_INTEGER end) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    // Ticks times a million, divided by ticks per second: 30,000 ticks at 10 MHz give 3000
    // microseconds.
    return static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

std::string Change(const std::optional<std::int64_t>& before, const std::optional<std::int64_t>& after) {
    // A counter that could not be read before or after shows as "-" instead of a number.
    return before && after ? std::to_string(*after - *before) : "-";
}

std::string RepeatLine(double microseconds, const CounterValues& before, const CounterValues& after) {
    std::string line = DurationLine("repeat", microseconds);
    for (std::size_t index = 0; index < before.size(); ++index) line += ' ' + Change(before[index], after[index]);
    return line;
}

}  // namespace

GuardedCall::GuardedCall(const ReportWriter& report, HMODULE library) : m_report(report), m_library(library) {}

FARPROC GuardedCall::Find(Probe probe) const { return GetProcAddress(m_library, InfoOf(probe).entryPoint.data()); }

std::optional<GuardPagedBuffer> GuardedCall::BufferFor(Probe probe) {
    switch (probe) {
        case Probe::CreateVisitJunctionDirectory:
            return std::nullopt;
        case Probe::GetRootPathList:
            // The root path list is 8-bit text, so its capacity is already in bytes. Every other
            // buffer holds wide characters, so its character capacity is scaled by
            // sizeof(wchar_t).
            return GuardPagedBuffer(brimlok::kRootPathListCapacity);
        default:
            return GuardPagedBuffer(brimlok::kErrorTextCapacity * sizeof(wchar_t));
    }
}

std::wstring GuardedCall::Make(Probe probe, FARPROC entryPoint, const std::wstring& path,
                               const GuardPagedBuffer* buffer, const CallLabel& label) const {
    std::string announce = "call " + ToUtf8(InfoOf(probe).argument) + " " + std::to_string(label.number);
    m_report.Line(label.input.empty() ? announce : announce + " " + ToUtf8(label.input));
    if (buffer != nullptr) {
        Prepare(*buffer, probe);
        m_report.Line(LayoutLine(*buffer));
    }
    m_report.Line("phase call");
    // The caller state is taken outside the counter reads, so the counts on a repeat line do not
    // include the cost of the state snapshots.
    CallerState before = CallerState::Take(label.countThreads);
    CounterValues counted = label.measure ? ReadCounters() : CounterValues{};
    double microseconds = Invoke(probe, entryPoint, path, buffer);
    if (label.measure) m_report.Line(RepeatLine(microseconds, counted, ReadCounters()));
    CallerState after = CallerState::Take(label.countThreads);
    Describe(probe, buffer, microseconds);
    for (const std::string& change : before.ChangesTo(after)) m_report.Line("left " + change);
    // The root path list is not an error text and the visitor directory has no buffer, so both
    // give an empty text, which means success to the caller.
    if (buffer == nullptr || probe == Probe::GetRootPathList) return {};
    return ErrorTextAssessment(buffer->Contents()).Text();
}

void GuardedCall::Describe(Probe probe, const GuardPagedBuffer* buffer, double microseconds) const {
    m_report.Line("returned");
    m_report.Line(DurationLine("duration", microseconds));
    if (buffer != nullptr) {
        auto damage = buffer->SentinelDamage();
        // For example, "sentinel damaged 3" means the nearest altered byte lies three bytes before
        // the buffer's start.
        m_report.Line(damage ? "sentinel damaged " + std::to_string(*damage) : "sentinel intact");
        m_report.Line("buffer " + text::Hex(Written(*buffer)));
    }
    if (probe == Probe::CreateVisitJunctionDirectory) {
        // The visitor directory call hands nothing back, so its effect is judged only by whether
        // the folder exists afterwards and is a directory.
        DWORD attributes = GetFileAttributesW(brimlok::kVisitDirectory);
        bool present = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        m_report.Line(present ? "visit-folder present" : "visit-folder absent");
    }
}

double GuardedCall::Invoke(Probe probe, FARPROC entryPoint, const std::wstring& path,
                           const GuardPagedBuffer* buffer) const {
    auto* text = buffer != nullptr ? buffer->As<wchar_t>() : nullptr;
    // Every wide-text entry point gets the same capacity in characters, which matches the byte
    // size BufferFor gave those buffers.
    const std::int32_t capacity = brimlok::kErrorTextCapacity;
    LARGE_INTEGER start{};
    LARGE_INTEGER end{};
    QueryPerformanceCounter(&start);
    switch (probe) {
        case Probe::EncFile:
        case Probe::DecFile:
            // The decrypt is called through the encrypt's declared type, so one cast serves both.
            As<decltype(&Brimlok_EncFile)>(entryPoint)(path.c_str(), text, capacity);
            break;
        case Probe::CreateVisitJunctionDirectory:
            As<decltype(&Brimlok_CreateVisitJunctionDirectory)>(entryPoint)();
            break;
        case Probe::GetRootPathList:
            As<decltype(&Brimlok_GetRootPathList)>(entryPoint)(buffer->As<char>(), brimlok::kRootPathListCapacity);
            break;
        default:
            // Every other probe is called with only the text buffer and its capacity.
            As<decltype(&Brimlok_CreateSafeBox)>(entryPoint)(text, capacity);
            break;
    }
    QueryPerformanceCounter(&end);
    return Microseconds(start, end);
}
