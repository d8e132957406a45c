// A library that fails the ways a library under test may, built twice: with
// DWARF 4 line tables and stripped of every symbol. Each export calls a
// function of its own that is not exported, and that one faults; the export
// uses the result, so the call is a real call and the export a frame of its
// own. The tests find the lines below by their "fault-line:" marks.
#include <windows.h>

#include <cstdint>
#include <stdexcept>

// Where the linker placed this image: the MSVC form's tables are relative to it.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace faultlib {

struct PlainFailure {
    int code;
};

// noipa: the callers' constant arguments must not turn the faults into traps.
__attribute__((noipa)) int WriteThrough(volatile int* target, int value) {
    int written = value * 3 + 1;
    *target = written;  // fault-line: access
    return *target;
}

// Through a null function pointer: the fault lies at address 0, in no function at all.
__attribute__((noipa)) int CallThrough(int (*function)(int), int argument) {
    return function(argument) + 1;  // fault-line: call-null
}

// Until the stack ends (the depth never falls to -1): each call takes a kilobyte.
__attribute__((noipa)) int Recurse(int depth) {
    volatile char frame[1024];
    frame[depth % sizeof frame] = static_cast<char>(depth);
    if (depth == -1) return frame[0];
    return Recurse(depth + 1) + frame[0];  // fault-line: recurse
}

__attribute__((noipa)) int RaiseSoftware(int argument) {
    RaiseException(0xE0424C4B, 0, 0, nullptr);  // fault-line: raise
    return argument;
}

__attribute__((noipa)) int ThrowStd(int argument) {
    if (argument != 0) throw std::runtime_error("fault library: the std text");  // fault-line: throw-std
    return argument;
}

__attribute__((noipa)) int ThrowPlain(int argument) {
    if (argument != 0) throw PlainFailure{argument};  // fault-line: throw-plain
    return argument;
}

// MSVC's description of a throw, laid out by hand: 32-bit fields relative to the image base.
struct TypeDescriptor {
    const void* vtable;
    void* spare;
    char name[40];
};
struct CatchableType {
    DWORD properties;
    std::int32_t type;
    std::int32_t memberOffset;
    std::int32_t vbtableOffset;
    std::int32_t vbtableIndex;
    std::int32_t size;
    std::int32_t copy;
};
struct CatchableTypeArray {
    std::int32_t count;
    std::int32_t types[2];
};
struct ThrowInfo {
    DWORD attributes;
    std::int32_t unwind;
    std::int32_t forwardCompat;
    std::int32_t catchableTypes;
};
// MSVC's std::exception: a vtable pointer, then the text and whether to free it.
struct MsvcStdException {
    const void* vtable;
    const char* what;
    bool owned;
};

TypeDescriptor runtimeErrorType{nullptr, nullptr, ".?AVruntime_error@std@@"};
TypeDescriptor exceptionType{nullptr, nullptr, ".?AVexception@std@@"};
TypeDescriptor plainType{nullptr, nullptr, ".?AUPlainFailure@faultlib@@"};
CatchableType catchables[3];
CatchableTypeArray stdTypes;
CatchableTypeArray plainTypes;
ThrowInfo stdThrow;
ThrowInfo plainThrow;

std::int32_t Rva(const void* inImage) {
    return static_cast<std::int32_t>(static_cast<const char*>(inImage) - reinterpret_cast<const char*>(&__ImageBase));
}

void DescribeThrows() {
    catchables[0] = {0, Rva(&runtimeErrorType), 0, -1, 0, sizeof(MsvcStdException), 0};
    catchables[1] = {0, Rva(&exceptionType), 0, -1, 0, sizeof(MsvcStdException), 0};
    catchables[2] = {0, Rva(&plainType), 0, -1, 0, sizeof(PlainFailure), 0};
    stdTypes = {2, {Rva(&catchables[0]), Rva(&catchables[1])}};
    plainTypes = {1, {Rva(&catchables[2]), 0}};
    stdThrow = {0, 0, 0, Rva(&stdTypes)};
    plainThrow = {0, 0, 0, Rva(&plainTypes)};
}

// Raised as MSVC's runtime raises a throw; the object and its text lie on this frame's stack only.
__attribute__((noipa)) int ThrowMsvcStyle(bool standard) {
    DescribeThrows();
    volatile char text[] = "msvc form: the std text";
    MsvcStdException object{nullptr, const_cast<const char*>(text), false};
    PlainFailure plain{5};
    ULONG_PTR parameters[4] = {
        0x19930520, standard ? reinterpret_cast<ULONG_PTR>(&object) : reinterpret_cast<ULONG_PTR>(&plain),
        reinterpret_cast<ULONG_PTR>(standard ? &stdThrow : &plainThrow), reinterpret_cast<ULONG_PTR>(&__ImageBase)};
    RaiseException(0xE06D7363, EXCEPTION_NONCONTINUABLE, 4, parameters);  // fault-line: raise-msvc
    return text[0] + plain.code;
}

}  // namespace faultlib

extern "C" {

__declspec(dllexport) int FaultAccess() {
    return faultlib::WriteThrough(reinterpret_cast<volatile int*>(0x10), 2) + 1;  // fault-line: access-call
}

__declspec(dllexport) int FaultCallNull() {
    return faultlib::CallThrough(nullptr, 1) + 1;  // fault-line: call-null-call
}

__declspec(dllexport) int FaultOverflow() { return faultlib::Recurse(0) + 1; }

__declspec(dllexport) int FaultRaise() {
    return faultlib::RaiseSoftware(1) + 1;  // fault-line: raise-call
}

__declspec(dllexport) int FaultThrowStd() {
    return faultlib::ThrowStd(1) + 1;  // fault-line: throw-std-call
}

__declspec(dllexport) int FaultThrowPlain() {
    return faultlib::ThrowPlain(1) + 1;  // fault-line: throw-plain-call
}

__declspec(dllexport) int FaultThrowMsvc() {
    return faultlib::ThrowMsvcStyle(true) + 1;  // fault-line: raise-msvc-call
}

__declspec(dllexport) int FaultThrowMsvcPlain() {
    return faultlib::ThrowMsvcStyle(false) + 1;  // fault-line: raise-msvc-plain-call
}

}  // extern "C"
