#include "TestFiles.h"

#include "common/UniqueHandle.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// ReadFile and WriteFile take a DWORD: large files go in pieces.
constexpr std::size_t kPiece = std::size_t{1} << 24;

UniqueKernelHandle Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition) {
    HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return UniqueKernelHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

template <class Bytes>
std::optional<Bytes> ReadWhole(const std::wstring& path) {
    UniqueKernelHandle file =
        Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    GetFileSizeEx(file.get(), &size);
    Bytes bytes(static_cast<std::size_t>(size.QuadPart), 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        DWORD wanted = static_cast<DWORD>(std::min(bytes.size() - done, kPiece));
        if (!ReadFile(file.get(), bytes.data() + done, wanted, &got, nullptr) || got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

void WriteWhole(const std::wstring& path, const void* data, std::size_t size) {
    UniqueKernelHandle file = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!file) throw std::runtime_error("cannot create a test file");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        DWORD written = 0;
        DWORD wanted = static_cast<DWORD>(std::min(size - done, kPiece));
        if (!WriteFile(file.get(), bytes + done, wanted, &written, nullptr)) break;
        done += written;
    }
    if (done != size) throw std::runtime_error("cannot write a test file");
}

}  // namespace

std::wstring WriteFileBytes(const std::wstring& path, std::string_view bytes) {
    WriteWhole(path, bytes.data(), bytes.size());
    return path;
}

void WriteFileData(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    WriteWhole(path, bytes.data(), bytes.size());
}

std::string ReadFileBytes(const std::wstring& path) { return ReadWhole<std::string>(path).value_or(std::string()); }

std::vector<std::uint8_t> ReadFileData(const std::wstring& path) {
    std::optional<std::vector<std::uint8_t>> bytes = ReadWhole<std::vector<std::uint8_t>>(path);
    if (!bytes) throw std::runtime_error("cannot open a test file");
    return *bytes;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
