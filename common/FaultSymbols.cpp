/*
 * Turns a captured FaultRecord into report text once the program has recovered. NameFaultPlace
 * decides which walked frames a report shows. It skips what lies outside the library and the throw
 * machinery inside it. NameFrame names each chosen frame through the process's symbol library,
 * then the nearest export, then module plus offset. FaultPlaceText puts the place, the frames and
 * any C++ exception line into one block of lines.
 */
#include "FaultSymbols.h"

#include "ExportTable.h"
#include "FaultText.h"
#include "NumberText.h"
#include "SymbolLibrary.h"

#include <string_view>

namespace {

// At most this many lines are listed below the place; further frames are dropped.
constexpr std::size_t kShownFrames = 8;

// The throw machinery of g++'s runtime, which a library links in statically:
// it sits between the library's throw and the system's raise.
constexpr std::wstring_view kThrowMachinery[] = {
    L"__cxa_throw",    L"__cxa_rethrow",        L"_Unwind_RaiseException", L"_Unwind_Resume_or_Rethrow",
    L"_Unwind_Resume", L"_Unwind_ForcedUnwind", L"std::rethrow_exception", L"_CxxThrowException",
};
// The helpers the standard library throws its own exceptions through.
constexpr std::wstring_view kThrowHelperPrefix = L"std::__throw_";

// The std::__throw_ helpers match by prefix, the rest by exact name. An empty name (a module
// without symbols) never matches, so without symbols no frame is skipped as machinery.
bool IsThrowMachinery(std::wstring_view function) {
    if (function.substr(0, kThrowHelperPrefix.size()) == kThrowHelperPrefix) return true;
    // A demangled name may carry its parameters: "std::rethrow_exception(std::__exception_ptr::exception_ptr)".
    std::wstring_view bare = function.substr(0, function.find(L'('));
    for (std::wstring_view machinery : kThrowMachinery) {
        if (bare == machinery) return true;
    }
    return false;
}

struct NamedFrame {
    std::wstring text;
    std::wstring function;  // empty unless the module's symbols named it
};

std::wstring_view FileNameOf(std::wstring_view path) {
    std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

// Null when no loaded module holds the address; the reference count is left unchanged, so nothing
// needs freeing.
HMODULE ModuleOf(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<const wchar_t*>(address), &module);
    return module;
}

// Tries three sources in turn. Only the symbol tier fills function, which is what IsThrowMachinery
// needs to recognise a frame.
NamedFrame NameFrame(const void* address, bool returnAddress) {
    HMODULE module = ModuleOf(address);
    if (module == nullptr) return {CodeLocation(address), {}};
    // A return address may already be the next function's first byte (a call
    // that never returns ends its function): the call's own byte is looked up.
    const std::uintptr_t back = returnAddress ? 1 : 0;
    // For example, a return address at f+0x20 is looked up as f+0x1F. Its displacement 0x1F plus
    // back shows +0x20 again, while the file and line are the call's.
    const void* lookup = static_cast<const char*>(address) - back;
    if (auto symbol = SymbolLibrary::OfProcess().Find(module, lookup)) {
        std::wstring text = symbol->function + L"+0x" + HexText(symbol->displacement + back);
        if (!symbol->file.empty()) {
            text += L" (" + std::wstring(FileNameOf(symbol->file)) + L":" + DecimalText(symbol->line) + L")";
        }
        return {text, symbol->function};
    }
    if (auto nearest = FindNearestExport(module, lookup)) {
        return {std::wstring(nearest->name.begin(), nearest->name.end()) + L"+0x" + HexText(nearest->offset + back),
                {}};
    }
    return {CodeLocation(address), {}};
}

// Three forms: a type only with a note when it is not a std::exception, a note when what() could
// not be read, otherwise the quoted text.
std::wstring CxxLine(const CxxExceptionSnapshot& cxx) {
    std::wstring line = L"C++ 异常：" + CxxTypeText(cxx);
    if (!cxx.isStdException) return line + L"（不是 std::exception）\n";
    if (!cxx.hasWhat) return line + L"（what() 无法读取）\n";
    return line + L"，what()：“" + CxxWhatText(cxx) + L"”\n";
}

}  // namespace

// A zero image size gives an empty range, which contains nothing, so every frame then counts as
// outside the library.
ModuleRange ModuleRange::Of(HMODULE module) {
    std::uintptr_t size = ModuleImageSize(module);
    if (size == 0) return {};
    auto begin = reinterpret_cast<std::uintptr_t>(module);
    return {begin, begin + size};
}

std::wstring CodePlaceName(const void* address, bool returnAddress) { return NameFrame(address, returnAddress).text; }

FaultPlace NameFaultPlace(const FaultRecord& fault, const ModuleRange& library) {
    FaultPlace named;
    const int count = fault.frameCount;
    int first = 0;
    while (first < count && !library.Contains(fault.frames[first])) ++first;
    // No frame lies in the library: the first frame is the place, or the exception's address when
    // the walk recorded none, and the rest are shown as module plus offset.
    if (first == count) {
        named.place = CodeLocation(count > 0 ? fault.frames[0] : fault.address);
        for (int index = 1; index < count && named.frames.size() < kShownFrames; ++index) {
            named.frames.push_back(CodeLocation(fault.frames[index]));
        }
        return named;
    }
    // frames[0] is where the context stood, not a return address, so only a later frame is looked
    // up one byte back.
    NamedFrame place = NameFrame(fault.frames[first], first > 0);
    // For example, frames [raise, __cxa_throw, Foo] with the last two in the library: first starts
    // at __cxa_throw, the next frame is in the library, so the place moves to Foo.
    while (first + 1 < count && library.Contains(fault.frames[first + 1]) && IsThrowMachinery(place.function)) {
        ++first;
        place = NameFrame(fault.frames[first], true);
    }
    named.place = place.text;
    // The last library frame bounds the list: outside frames between are shown as module plus
    // offset, and those after it are dropped.
    int last = first;
    for (int index = first + 1; index < count; ++index) {
        if (library.Contains(fault.frames[index])) last = index;
    }
    for (int index = first + 1; index <= last && named.frames.size() < kShownFrames; ++index) {
        const void* frame = fault.frames[index];
        named.frames.push_back(library.Contains(frame) ? NameFrame(frame, true).text : CodeLocation(frame));
    }
    return named;
}

std::wstring FaultPlaceText(const FaultRecord& fault, const ModuleRange& library) {
    FaultPlace named = NameFaultPlace(fault, library);
    std::wstring text = L"位置：" + named.place + L"\n";
    if (!named.frames.empty()) {
        text += L"调用栈：\n";
        for (const std::wstring& frame : named.frames) text += L"    " + frame + L"\n";
    }
    // Only a fault whose snapshot recorded a C++ exception gets this line.
    if (fault.cxx.form != CxxForm::None) text += CxxLine(fault.cxx);
    return text;
}
