/*
 * Builds the text of the box shown when Brimlok.dll fails to load. Text first looks for the file
 * in the console's own folder, then in the system folder; when it is in neither, only the first
 * line is given. Otherwise the system's reason for the stored error follows, then what the file's
 * PE headers show. A header problem wins over the error code. For a missing module, each import is
 * checked by a data-only load from the same two folders.
 */
#include "LoadFailure.h"

#include "common/NumberText.h"
#include "common/SystemMessage.h"
#include "common/Utf8.h"

#include <optional>

namespace {

constexpr wchar_t kFirstLine[] = L"加载Brimlok.dll失败，请选择编译环境Debug非debug_lib";
// The folders the console loads from, and so where the loader looks for dependencies too.
constexpr DWORD kSearchFolders = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

// With system false, the executable's own path is cut at its last backslash, leaving its folder
// without a trailing backslash.
std::wstring Folder(bool system) {
    wchar_t path[MAX_PATH] = {};
    if (system) {
        GetSystemDirectoryW(path, MAX_PATH);
        return path;
    }
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

// The file the loader took: the program's folder first, then the system folder.
std::optional<std::wstring> FoundFile(const std::wstring& name) {
    // The program's folder is tried before the system folder, and a directory of that name does
    // not count as the file.
    for (bool system : {false, true}) {
        std::wstring path = Folder(system) + L"\\" + name;
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return path;
    }
    return std::nullopt;
}

std::wstring Wide(const std::string& name) { return FromUtf8(name).value_or(L"(名称无法读取)"); }

std::wstring BitsName(WORD machine) {
    switch (machine) {
        case IMAGE_FILE_MACHINE_I386:
            return L"32 位";
        case IMAGE_FILE_MACHINE_AMD64:
            return L"64 位";
        case IMAGE_FILE_MACHINE_ARM64:
            return L"ARM64";
        default:
            return L"机器类型 0x" + HexText(machine, 4);
    }
}

// Found as the loader would find it, mapped as data only: none of its code runs.
bool Findable(const std::string& name) {
    // Names of the system's API sets stand for DLLs that need no file of that name.
    if (name.rfind("api-ms-", 0) == 0 || name.rfind("ext-ms-", 0) == 0) return true;
    // A module already loaded in the process counts as found without looking on disk.
    if (GetModuleHandleA(name.c_str()) != nullptr) return true;
    // The same two folders the console loads from, so this check agrees with where the loader
    // looked for dependencies.
    HMODULE data = LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | kSearchFolders);
    if (data == nullptr) return false;
    FreeLibrary(data);
    return true;
}

}  // namespace

LoadFailure::LoadFailure(const wchar_t* libraryName, DWORD error) : m_name(libraryName), m_error(error) {}

std::wstring LoadFailure::Text() const {
    std::optional<std::wstring> path = FoundFile(m_name);
    if (!path) return kFirstLine;
    return kFirstLine + SystemLine() + MeaningLines(*path);
}

HMODULE LoadFailure::RefuseProgram(HMODULE module) {
    if (module == nullptr) return nullptr;
    auto* base = reinterpret_cast<const unsigned char*>(module);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // e_lfanew in the mapped DOS header gives the offset of the NT headers, whose IMAGE_FILE_DLL
    // bit tells a DLL from a program.
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if ((nt->FileHeader.Characteristics & IMAGE_FILE_DLL) != 0) return module;
    FreeLibrary(module);
    // Error 0 makes SystemLine add no system reason for a refused program, leaving HeaderLine to
    // explain it.
    SetLastError(ERROR_SUCCESS);
    return nullptr;
}

std::wstring LoadFailure::SystemLine() const {
    if (m_error == ERROR_SUCCESS) return {};
    std::wstring code = L"错误 " + DecimalText(m_error);
    std::optional<std::wstring> message = SystemMessage(m_error);
    // Some of the system's texts name the file as an insert ("%1 is not a valid Win32 application").
    std::size_t insert = message ? message->find(L"%1") : std::wstring::npos;
    // Only the first "%1" is replaced by the library's name.
    if (insert != std::wstring::npos) message->replace(insert, 2, m_name);
    // Without a system text only the code is shown; with one, the code follows it in brackets.
    return L"\n系统的原因：" + (message ? *message + L"（" + code + L"）" : code);
}

std::wstring LoadFailure::MeaningLines(const std::wstring& path) const {
    PeFile file = PeFile::Read(path);
    std::wstring header = HeaderLine(file);
    std::wstring lines = L"\n文件：" + path;
    // A header problem explains the failure by itself, so the error code is not looked at.
    if (!header.empty()) return lines + L"\n" + header;
    switch (m_error) {
        case ERROR_MOD_NOT_FOUND:
            return lines + MissingDependencyLines(file);
        case ERROR_DLL_INIT_FAILED:
            return lines + L"\n" + m_name +
                   L" 的 DllMain 在加载时（DLL_PROCESS_ATTACH）返回了 FALSE，系统因此不加载它。";
        case ERROR_NOACCESS:
            return lines + L"\n" + m_name + L" 加载时的初始化代码（DllMain 或全局对象的构造函数）中发生了访问冲突。";
        case ERROR_PROC_NOT_FOUND:
            return lines + L"\n" + m_name +
                   L" 从它依赖的某个 DLL 导入的函数在那个 DLL 中不存在（依赖的 DLL 版本不对）。";
        default:
            return lines;
    }
}

std::wstring LoadFailure::HeaderLine(const PeFile& file) const {
    switch (file.kind) {
        case PeFile::Kind::Unreadable:
            return L"这个文件无法读取（错误 " + DecimalText(file.readError) + L"）。";
        case PeFile::Kind::NoMzHeader:
            return L"这不是 DLL：文件开头没有 MZ 头，它不是 Windows 模块。";
        case PeFile::Kind::NoPeHeader:
            return L"这不是 DLL：文件有 MZ 头，但没有 PE 头，它不是 Windows 模块。";
        case PeFile::Kind::Module:
            break;
    }
    // The machine type is checked before the DLL flag, so a program built for another architecture
    // is reported by its bitness.
    WORD own = PeFile::ThisMachine();
    if (file.machine != own) {
        return L"这是 " + BitsName(file.machine) + L"的 DLL，而调试工具是 " + BitsName(own) + L"的：请把 " + m_name +
               L" 编译成 " + BitsName(own) + L"的。";
    }
    if (!file.isDll) return L"这是一个程序（EXE），不是 DLL：请把 " + m_name + L" 链接成 DLL。";
    return {};
}

std::wstring LoadFailure::MissingDependencyLines(const PeFile& file) const {
    std::wstring lines;
    // A direct import that cannot be found is listed. A found one is only followed one level
    // deeper when a file of that name lies beside the console.
    for (const std::string& import : file.imports) {
        if (!Findable(import)) {
            lines += L"\n找不到 " + m_name + L" 依赖的 " + Wide(import) + L"。";
            continue;
        }
        // One level deeper only for the developer's own DLLs beside the console: the system's load.
        std::wstring besideConsole = Folder(false) + L"\\" + Wide(import);
        if (GetFileAttributesW(besideConsole.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        for (const std::string& deeper : PeFile::Read(besideConsole).imports) {
            if (!Findable(deeper)) {
                lines += L"\n找不到 " + Wide(import) + L"（" + m_name + L" 依赖它）依赖的 " + Wide(deeper) + L"。";
            }
        }
    }
    // Nothing was missing in the one or two levels checked, yet the loader still reported a
    // missing module.
    if (lines.empty()) return L"\n" + m_name + L" 直接依赖的 DLL 都能找到；找不到的是更深一层的依赖。";
    return lines + L"\n依赖的 DLL 只在调试工具所在的文件夹和系统文件夹中查找，不在当前文件夹和 PATH 中查找。";
}
