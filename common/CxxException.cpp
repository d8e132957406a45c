#include "CxxException.h"

#include "ReadableMemory.h"
#include "Utf8.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#if defined(__GNUC__)
#include <cxxabi.h>
#endif

namespace {

constexpr DWORD kGccThrow = 0x20474343;
constexpr DWORD kMsvcThrow = 0xE06D7363;
constexpr std::size_t kPointer = sizeof(void*);

// ---- g++: the exception its unwinder raises (unwind-generic.h, SEH form).
struct alignas(16) GccUnwindException {
    std::uint64_t exceptionClass;
    void (*cleanup)(int, void*);
    std::uintptr_t reserved[6];
};

// The header libsupc++ puts before it, as its unwind-cxx.h lays it out (the
// Itanium C++ ABI's __cxa_exception); the thrown object follows.
struct GccExceptionHeader {
    const void* exceptionType;  // or, for a dependent exception, the primary object
    void (*exceptionDestructor)(void*);
    void (*unexpectedHandler)();
    void (*terminateHandler)();
    void* nextException;
    int handlerCount;
    int handlerSwitchValue;
    const unsigned char* actionRecord;
    const unsigned char* languageSpecificData;
    void* catchTemp;
    void* adjustedPtr;
    GccUnwindException unwindHeader;
};

constexpr std::uint64_t kGccPrimaryClass = 0x474E5543432B2B00;    // "GNUCC++\0"
constexpr std::uint64_t kGccDependentClass = 0x474E5543432B2B01;  // "GNUCC++\1": std::rethrow_exception

enum class TypeInfoKind { Unknown, NoBases, OneBase, ManyBases };

// Which of libsupc++'s type_info classes describes a type. Compared by the
// name of that class's own type_info, found through its vtable: the library
// has its own copy of libsupc++, so addresses say nothing.
TypeInfoKind KindOf(std::uintptr_t typeInfo) noexcept {
    std::uintptr_t vtable = ReadPointer(reinterpret_cast<const void*>(typeInfo));
    if (vtable < kPointer) return TypeInfoKind::Unknown;
    std::uintptr_t meta = ReadPointer(reinterpret_cast<const void*>(vtable - kPointer));
    if (meta == 0) return TypeInfoKind::Unknown;
    char name[48] = {};
    ReadTextChecked(reinterpret_cast<const char*>(ReadPointer(reinterpret_cast<const void*>(meta + kPointer))), name,
                    sizeof name);
    if (std::strcmp(name, "N10__cxxabiv117__class_type_infoE") == 0) return TypeInfoKind::NoBases;
    if (std::strcmp(name, "N10__cxxabiv120__si_class_type_infoE") == 0) return TypeInfoKind::OneBase;
    if (std::strcmp(name, "N10__cxxabiv121__vmi_class_type_infoE") == 0) return TypeInfoKind::ManyBases;
    return TypeInfoKind::Unknown;
}

// The type's name as the binary has it; a leading '*' only marks a name compared by address.
void ReadGccTypeName(std::uintptr_t typeInfo, char* out, std::size_t capacity) noexcept {
    auto name = reinterpret_cast<const char*>(ReadPointer(reinterpret_cast<const void*>(typeInfo + kPointer)));
    char first = '\0';
    if (name != nullptr && ReadChecked(name, &first, 1) && first == '*') ++name;
    ReadTextChecked(name, out, capacity);
}

struct BaseSearch {
    std::uintptr_t object;  // the thrown object
    int budget;             // type_infos still to look at: a damaged chain must end
};

// The offset of std::exception inside a type at offset 'at' of the object, or -1.
std::intptr_t FindStdException(BaseSearch& search, std::uintptr_t typeInfo, std::intptr_t at, int depth) noexcept {
    if (--search.budget < 0 || depth > 16) return -1;
    char name[32] = {};
    ReadGccTypeName(typeInfo, name, sizeof name);
    if (std::strcmp(name, "St9exception") == 0) return at;
    TypeInfoKind kind = KindOf(typeInfo);
    if (kind == TypeInfoKind::OneBase) {
        return FindStdException(search, ReadPointer(reinterpret_cast<const void*>(typeInfo + 2 * kPointer)), at,
                                depth + 1);
    }
    if (kind != TypeInfoKind::ManyBases) return -1;
    // __vmi_class_type_info: flags and base count (two ints), then {base, offset and flags} per base.
    unsigned counts[2] = {};
    if (!ReadChecked(reinterpret_cast<const void*>(typeInfo + 2 * kPointer), counts, sizeof counts)) return -1;
    std::uintptr_t bases = typeInfo + 2 * kPointer + sizeof counts;
    for (unsigned index = 0; index < counts[1] && index < 32; ++index) {
        std::uintptr_t entry = bases + index * 2 * kPointer;
        auto offsetFlags = static_cast<std::intptr_t>(ReadPointer(reinterpret_cast<const void*>(entry + kPointer)));
        std::intptr_t offset = offsetFlags >> 8;
        if ((offsetFlags & 1) != 0) {
            // A virtual base: its offset is kept in the object's vtable.
            std::uintptr_t vtable = ReadPointer(reinterpret_cast<const void*>(search.object + at));
            offset = static_cast<std::intptr_t>(ReadPointer(reinterpret_cast<const void*>(vtable + offset)));
            if (vtable == 0) return -1;
        }
        std::intptr_t found =
            FindStdException(search, ReadPointer(reinterpret_cast<const void*>(entry)), at + offset, depth + 1);
        if (found >= 0) return found;
    }
    return -1;
}

void SnapshotGcc(const EXCEPTION_RECORD& record, CxxExceptionSnapshot& snapshot) noexcept {
    if (record.NumberParameters < 1) return;
    std::uintptr_t unwind = record.ExceptionInformation[0];
    std::uint64_t exceptionClass = 0;
    if (!ReadChecked(reinterpret_cast<const void*>(unwind), &exceptionClass, sizeof exceptionClass)) return;
    std::uintptr_t header = unwind - offsetof(GccExceptionHeader, unwindHeader);
    // The thrown object follows the header.
    std::uintptr_t object = header + sizeof(GccExceptionHeader);
    if (exceptionClass == kGccDependentClass) {
        object = ReadPointer(reinterpret_cast<const void*>(header));
        header = object - sizeof(GccExceptionHeader);
    } else if (exceptionClass != kGccPrimaryClass) {
        return;
    }
    std::uintptr_t typeInfo = ReadPointer(reinterpret_cast<const void*>(header));
    if (typeInfo == 0) return;
    snapshot.form = CxxForm::Gcc;
    ReadGccTypeName(typeInfo, snapshot.typeName, sizeof snapshot.typeName);
    BaseSearch search{object, 64};
    std::intptr_t offset = FindStdException(search, typeInfo, 0, 0);
    snapshot.isStdException = offset >= 0;
    if (snapshot.isStdException) snapshot.stdException = reinterpret_cast<const void*>(object + offset);
}

// ---- MSVC: the throw's description, by 32-bit fields: image-relative on
// x64 (the base is the record's fourth parameter), plain addresses on x86.
struct MsvcThrowInfo {
    DWORD attributes;
    std::int32_t unwind;
    std::int32_t forwardCompat;
    std::int32_t catchableTypes;
};
struct MsvcCatchableType {
    DWORD properties;
    std::int32_t type;
    std::int32_t memberOffset;   // where the base lies in the object ...
    std::int32_t vbtableOffset;  // ... when this is -1; else a virtual base
    std::int32_t vbtableIndex;
    std::int32_t size;
    std::int32_t copy;
};
// The TypeDescriptor: a vtable pointer and a spare one, then the decorated name.
constexpr std::size_t kTypeNameOffset = 2 * kPointer;
constexpr std::uintptr_t kMsvcMagics[] = {0x19930520, 0x19930521, 0x19930522};

void ReadMsvcTypeName(std::uintptr_t base, std::int32_t type, char* out, std::size_t capacity) noexcept {
    if (type == 0) return;
    ReadTextChecked(reinterpret_cast<const char*>(base + static_cast<std::uint32_t>(type) + kTypeNameOffset), out,
                    capacity);
}

// The what() text of MSVC's std::exception is its first data member, a char pointer after the vtable pointer.
void SnapshotMsvcWhat(std::uintptr_t object, std::int32_t memberOffset, CxxExceptionSnapshot& snapshot) noexcept {
    auto text =
        reinterpret_cast<const char*>(ReadPointer(reinterpret_cast<const void*>(object + memberOffset + kPointer)));
    ReadTextChecked(text, snapshot.whatText, sizeof snapshot.whatText);
    snapshot.hasWhat = IsReadable(text, 1);
}

void SnapshotMsvc(const EXCEPTION_RECORD& record, CxxExceptionSnapshot& snapshot) noexcept {
    if (record.NumberParameters < 3) return;
    bool magic = false;
    for (std::uintptr_t known : kMsvcMagics) magic = magic || record.ExceptionInformation[0] == known;
    if (!magic) return;
    std::uintptr_t base = record.NumberParameters >= 4 ? record.ExceptionInformation[3] : 0;
    std::uintptr_t object = record.ExceptionInformation[1];
    MsvcThrowInfo info{};
    if (!ReadChecked(reinterpret_cast<const void*>(record.ExceptionInformation[2]), &info, sizeof info)) return;
    std::uintptr_t array = base + static_cast<std::uint32_t>(info.catchableTypes);
    std::int32_t count = 0;
    if (info.catchableTypes == 0 || !ReadChecked(reinterpret_cast<const void*>(array), &count, sizeof count)) return;
    snapshot.form = CxxForm::Msvc;
    // The first catchable type is the thrown type itself, the others its bases.
    for (std::int32_t index = 0; index < count && index < 64; ++index) {
        std::int32_t entry = 0;
        MsvcCatchableType type{};
        if (!ReadChecked(reinterpret_cast<const void*>(array + 4 + 4 * index), &entry, sizeof entry) ||
            !ReadChecked(reinterpret_cast<const void*>(base + static_cast<std::uint32_t>(entry)), &type, sizeof type)) {
            return;
        }
        if (index == 0) ReadMsvcTypeName(base, type.type, snapshot.typeName, sizeof snapshot.typeName);
        char name[32] = {};
        ReadMsvcTypeName(base, type.type, name, sizeof name);
        if (std::strcmp(name, ".?AVexception@std@@") == 0) {
            snapshot.isStdException = true;
            if (type.vbtableOffset == -1) SnapshotMsvcWhat(object, type.memberOffset, snapshot);
            return;
        }
    }
}

struct BasicType {
    const char* code;
    const wchar_t* name;
};

// The decorated names of the built-in types one may throw.
constexpr BasicType kMsvcBasicTypes[] = {
    {".H", L"int"},           {".I", L"unsigned int"},
    {".J", L"long"},          {".K", L"unsigned long"},
    {".F", L"short"},         {".G", L"unsigned short"},
    {".D", L"char"},          {".C", L"signed char"},
    {".E", L"unsigned char"}, {".M", L"float"},
    {".N", L"double"},        {".O", L"long double"},
    {"._J", L"__int64"},      {"._K", L"unsigned __int64"},
    {"._N", L"bool"},         {"._W", L"wchar_t"},
    {".PEAD", L"char*"},      {".PEBD", L"const char*"},
    {".PAD", L"char*"},       {".PBD", L"const char*"},
    {".PEA_W", L"wchar_t*"},  {".PEB_W", L"const wchar_t*"},
    {".PA_W", L"wchar_t*"},   {".PB_W", L"const wchar_t*"},
};

std::wstring Widen(const char* text) {
    std::wstring wide;
    for (; *text != '\0'; ++text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
    return wide;
}

// ".?AVruntime_error@std@@" -> "std::runtime_error": a class, struct, union
// or enum with its scopes; a built-in type. Anything else (templates,
// anonymous namespaces) keeps the decorated name, which still says much.
std::wstring UndecorateMsvcType(const char* name) {
    for (const BasicType& basic : kMsvcBasicTypes) {
        if (std::strcmp(name, basic.code) == 0) return basic.name;
    }
    const char* kinds[] = {".?AV", ".?AU", ".?AT", ".?AW4"};
    for (const char* kind : kinds) {
        std::size_t length = std::strlen(kind);
        if (std::strncmp(name, kind, length) != 0) continue;
        std::string rest(name + length);
        if (rest.size() < 3 || rest.compare(rest.size() - 2, 2, "@@") != 0 || rest.find('?') != std::string::npos) {
            break;
        }
        std::wstring source;
        rest.resize(rest.size() - 2);
        for (std::size_t end = rest.size(); end != std::string::npos && end > 0;) {
            std::size_t at = rest.rfind('@', end - 1);
            std::size_t begin = at == std::string::npos ? 0 : at + 1;
            if (!source.empty()) source += L"::";
            source += Widen(rest.substr(begin, end - begin).c_str());
            end = at;
        }
        return source;
    }
    return Widen(name[0] == '.' ? name + 1 : name);
}

std::wstring DemangleGccType(const char* name) {
#if defined(__GNUC__)
    int status = 0;
    std::unique_ptr<char, decltype(&free)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status), &free);
    if (status == 0 && demangled) return Widen(demangled.get());
#endif
    return Widen(name);
}

}  // namespace

void SnapshotCxxException(const EXCEPTION_RECORD& record, CxxExceptionSnapshot& snapshot) noexcept {
    snapshot = CxxExceptionSnapshot{};
    if (record.ExceptionCode == kGccThrow) SnapshotGcc(record, snapshot);
    if (record.ExceptionCode == kMsvcThrow) SnapshotMsvc(record, snapshot);
}

void ReadCxxWhat(CxxExceptionSnapshot& snapshot) {
#if defined(__GNUC__)
    if (snapshot.form != CxxForm::Gcc || snapshot.stdException == nullptr || snapshot.hasWhat) return;
    // The same vtable layout as our own std::exception: what() is the library's, found through its object.
    const char* text = static_cast<const std::exception*>(snapshot.stdException)->what();
    ReadTextChecked(text, snapshot.whatText, sizeof snapshot.whatText);
    snapshot.hasWhat = text != nullptr;
#else
    // Another compiler's std::exception has another vtable: g++'s what() cannot be called from here.
    (void)snapshot;
#endif
}

std::wstring CxxTypeText(const CxxExceptionSnapshot& snapshot) {
    if (snapshot.form == CxxForm::None) return {};
    char name[sizeof snapshot.typeName + 1] = {};
    std::memcpy(name, snapshot.typeName, sizeof snapshot.typeName);
    if (name[0] == '\0') return L"?";
    return snapshot.form == CxxForm::Gcc ? DemangleGccType(name) : UndecorateMsvcType(name);
}

std::wstring CxxWhatText(const CxxExceptionSnapshot& snapshot) {
    if (!snapshot.hasWhat) return {};
    constexpr std::size_t kShown = 200;
    const char* end = std::find(snapshot.whatText, snapshot.whatText + sizeof snapshot.whatText, '\0');
    std::string bytes(snapshot.whatText, end);
    std::wstring text;
    if (std::optional<std::wstring> utf8 = FromUtf8(bytes)) {
        text = *utf8;
    } else {
        text.resize(bytes.size());
        int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                         static_cast<int>(text.size()));
        text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    for (wchar_t& character : text) {
        if (character < L' ' || character == 0x7F) character = L' ';
    }
    if (text.size() > kShown) text = text.substr(0, kShown) + L"…";
    return text;
}
