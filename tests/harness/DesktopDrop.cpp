#include "DesktopDrop.h"

#include "Polling.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "common/ProcAddress.h"
#include "common/TempFolder.h"
#include "common/UniqueHandle.h"
#include "common/Utf8.h"

#include <string>

namespace {

constexpr DWORD kDropTimeoutMs = 30000;

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

std::string DesktopDrop::HostPath(const std::wstring& path) {
    // Wine's own export; the host path comes back in the host's encoding (UTF-8 here), allocated on the process heap.
    using UnixName = char*(CDECL*)(const wchar_t*);
    FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    if (found == nullptr) return {};
    char* name = AsFunction<UnixName>(found)(path.c_str());
    if (name == nullptr) return {};
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

std::string DesktopDrop::Onto(HWND window, const std::vector<std::wstring>& paths, const std::wstring& workFolder) {
    RECT bounds{};
    if (!GetWindowRect(window, &bounds)) return "no such window";
    // The middle of the window, in screen coordinates: Wine's desktop sits at the X screen's origin.
    const long x = (bounds.left + bounds.right) / 2, y = (bounds.top + bounds.bottom) / 2;
    const std::wstring requestPath = workFolder + L"\\drop-request.txt", resultPath = workFolder + L"\\drop-result.txt";
    std::string request = HostPath(resultPath) + "\n" + std::to_string(x) + "\n" + std::to_string(y) + "\n";
    for (const std::wstring& path : paths) request += HostPath(path) + "\n";
    WriteFileBytes(requestPath, request);
    DeleteFileW(resultPath.c_str());

    std::wstring line = L"/usr/bin/python3 \"" +
                        FromUtf8(std::string(testpaths::kHostSourceDir) + "/tests/ui/xdnd/drop_files.py").value() +
                        L"\" \"" + FromUtf8(HostPath(requestPath)).value() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return "cannot start the drag source: error " + std::to_string(GetLastError());
    UniqueKernelHandle processHandle(process.hProcess), threadHandle(process.hThread);
    // Wine starts a host program through a launcher that ends at once, so neither the
    // handle's end nor its exit code says anything; the result file appears when the drag is over.
    if (!WaitUntil([&] { return GetFileAttributesW(resultPath.c_str()) != INVALID_FILE_ATTRIBUTES; },
                   std::chrono::milliseconds(kDropTimeoutMs)))
        return "the drag source wrote no result";
    return Trimmed(ReadFileBytes(resultPath));
}
