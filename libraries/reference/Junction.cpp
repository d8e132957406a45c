#include "Junction.h"

#include "AreaError.h"
#include "PathName.h"
#include "common/UniqueHandle.h"

#include <winioctl.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace reflib {

namespace {

constexpr wchar_t kNtPrefix[] = L"\\??\\";
// The mount-point form of the reparse buffer (not in every toolchain's headers);
// the names follow it in one path buffer.
struct MountPointHeader {
    ULONG reparseTag;
    USHORT reparseDataLength;
    USHORT reserved;
    USHORT substituteNameOffset;
    USHORT substituteNameLength;
    USHORT printNameOffset;
    USHORT printNameLength;
};
constexpr std::size_t kHeaderSize = sizeof(MountPointHeader);
// Eight bytes of tag, length and reserved word; reparseDataLength counts only what follows them.
constexpr std::size_t kGenericHeaderSize = offsetof(MountPointHeader, substituteNameOffset);
static_assert(kHeaderSize == 16);

UniqueKernelHandle OpenReparsePoint(const std::wstring& link, DWORD access) {
    // Backup semantics lets CreateFileW open a folder, and the reparse-point flag opens the
    // junction itself instead of its target.
    HANDLE handle = CreateFileW(PathName::ForApi(link).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return UniqueKernelHandle(handle);
}

// The mount-point buffer: substitute name "\??\target", then the print name "target".
std::vector<std::byte> MountPointData(const std::wstring& target) {
    std::wstring substitute = kNtPrefix + target;
    std::size_t substituteBytes = substitute.size() * sizeof(wchar_t);
    std::size_t printBytes = target.size() * sizeof(wchar_t);
    // Each name is followed by a zero wchar_t, left by the vector's zero fill. Example: the target
    // C:\A gives a 16-byte substitute and an 8-byte print name, so pathBytes is 28, the buffer 44
    // bytes, reparseDataLength 36 and printNameOffset 18.
    std::size_t pathBytes = substituteBytes + sizeof(wchar_t) + printBytes + sizeof(wchar_t);
    std::vector<std::byte> data(kHeaderSize + pathBytes);
    MountPointHeader header{};
    header.reparseTag = IO_REPARSE_TAG_MOUNT_POINT;
    header.reparseDataLength = static_cast<USHORT>(data.size() - kGenericHeaderSize);
    header.substituteNameOffset = 0;
    header.substituteNameLength = static_cast<USHORT>(substituteBytes);
    header.printNameOffset = static_cast<USHORT>(substituteBytes + sizeof(wchar_t));
    header.printNameLength = static_cast<USHORT>(printBytes);
    std::memcpy(data.data(), &header, sizeof(header));
    std::byte* names = data.data() + kHeaderSize;
    std::memcpy(names, substitute.data(), substituteBytes);
    std::memcpy(names + substituteBytes + sizeof(wchar_t), target.data(), printBytes);
    return data;
}

}  // namespace

void Junction::Create(const std::wstring& link, const std::wstring& target) {
    // The target appears in both names, so half the largest reparse buffer bounds its length.
    if (target.size() * sizeof(wchar_t) > MAXIMUM_REPARSE_DATA_BUFFER_SIZE / 2)
        throw AreaError(Failure::System, link, ERROR_FILENAME_EXCED_RANGE);
    if (!CreateDirectoryW(PathName::ForApi(link).c_str(), nullptr))
        throw AreaError(Failure::System, link, GetLastError());
    DWORD error = ERROR_SUCCESS;
    {
        // The inner scope closes this handle before RemoveDirectoryW below, since it was opened
        // without delete sharing.
        UniqueKernelHandle handle = OpenReparsePoint(link, GENERIC_WRITE);
        if (!handle) {
            error = GetLastError();
        } else {
            std::vector<std::byte> data = MountPointData(target);
            DWORD returned = 0;
            if (!DeviceIoControl(handle.get(), FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                                 nullptr, 0, &returned, nullptr))
                error = GetLastError();
        }
    }
    if (error == ERROR_SUCCESS) return;
    // The empty folder made for the junction must not pass for the link afterwards.
    RemoveDirectoryW(PathName::ForApi(link).c_str());
    // These codes are taken to mean a file system or device that does not accept mount points.
    bool refused = error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_PARAMETER;
    throw AreaError(refused ? Failure::JunctionUnsupported : Failure::System, link, error);
}

std::optional<std::wstring> Junction::TargetOf(const std::wstring& link) {
    DWORD attributes = GetFileAttributesW(PathName::ForApi(link).c_str());
    // The attribute test keeps ordinary folders from being opened at all.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return std::nullopt;
    UniqueKernelHandle handle = OpenReparsePoint(link, 0);
    if (!handle) return std::nullopt;
    std::vector<std::byte> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD returned = 0;
    // Checked before the header is copied out, so a short reply is never read beyond its end.
    if (!DeviceIoControl(handle.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                         static_cast<DWORD>(data.size()), &returned, nullptr) ||
        returned < kHeaderSize)
        return std::nullopt;
    MountPointHeader header{};
    std::memcpy(&header, data.data(), sizeof(header));
    // Symbolic links and other reparse tags are not treated as junctions here.
    if (header.reparseTag != IO_REPARSE_TAG_MOUNT_POINT) return std::nullopt;
    std::size_t end = kHeaderSize + header.substituteNameOffset + header.substituteNameLength;
    // Guards the copy below against an offset and length that point past the returned data.
    if (end > returned) return std::nullopt;
    std::wstring substitute(header.substituteNameLength / sizeof(wchar_t), L'\0');
    std::memcpy(substitute.data(), data.data() + kHeaderSize + header.substituteNameOffset,
                header.substituteNameLength);
    // std::size counts the terminator, so 4 characters are erased.
    if (substitute.rfind(kNtPrefix, 0) == 0) substitute.erase(0, std::size(kNtPrefix) - 1);
    return substitute;
}

void Junction::Remove(const std::wstring& link) {
    // A link that is already gone is not an error, so Remove can be repeated.
    if (!RemoveDirectoryW(PathName::ForApi(link).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND &&
        GetLastError() != ERROR_PATH_NOT_FOUND)
        throw AreaError(Failure::System, link, GetLastError());
}

}  // namespace reflib
