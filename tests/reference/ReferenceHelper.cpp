// Test helper. "encrypt|decrypt <dll> <file>" runs one entry point of Brimlok.dll
// in a process of its own, for the kill test to end midway; "encrypt-many <dll>
// <folder> <name> <count>" encrypts <folder>\<name><i>.txt for each i, for the
// concurrency test (exit code: how many were refused); "create-area <dll>" makes
// the area, for the durability check that traces the helper's system calls. "write-samples <dir>"
// writes files encrypted under the test key for the independent reader, and
// "write-golden <dir>" the golden pair committed with the tests.
#include "AreaMetadata.h"
#include "File.h"
#include "StreamCipher.h"
#include "TestFiles.h"
#include "TestKey.h"
#include "common/ProcAddress.h"
#include "common/TempFolder.h"
#include "common/UniqueHandle.h"
#include "library/Brimlok.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fwprintf(stderr,
                  L"usage: reference-helper encrypt|decrypt <dll> <file> | write-samples <dir> | write-golden <dir>\n");
    return 2;
}

using FileEntryPoint = decltype(&Brimlok_EncFile);

FileEntryPoint Find(HMODULE library, const char* name) {
    FARPROC found = GetProcAddress(library, name);
    return found == nullptr ? nullptr : AsFunction<FileEntryPoint>(found);
}

// 0 on success; 1 with the failure text on stderr.
int Call(FileEntryPoint entryPoint, const wchar_t* path) {
    std::array<wchar_t, brimlok::kErrorTextCapacity> text{};
    entryPoint(path, text.data(), brimlok::kErrorTextCapacity);
    if (text[0] == L'\0') return 0;
    std::fwprintf(stderr, L"%ls\n", text.data());
    return 1;
}

int RunEntryPoint(const std::wstring& command, const wchar_t* dll, const wchar_t* path) {
    UniqueModule library(LoadLibraryW(dll));
    if (!library) return 3;
    FileEntryPoint entryPoint = Find(library.get(), command == L"encrypt" ? "Brimlok_EncFile" : "Brimlok_DecFile");
    if (entryPoint == nullptr) return 4;
    return Call(entryPoint, path);
}

int CreateArea(const wchar_t* dll) {
    UniqueModule library(LoadLibraryW(dll));
    if (!library) return 3;
    FARPROC found = GetProcAddress(library.get(), "Brimlok_CreateSafeBox");
    if (found == nullptr) return 4;
    auto create = AsFunction<decltype(&Brimlok_CreateSafeBox)>(found);
    std::array<wchar_t, brimlok::kErrorTextCapacity> text{};
    create(text.data(), brimlok::kErrorTextCapacity);
    if (text[0] == L'\0') return 0;
    std::fwprintf(stderr, L"%ls\n", text.data());
    return 1;
}

int EncryptMany(const wchar_t* dll, const std::wstring& folder, const std::wstring& name, int count) {
    UniqueModule library(LoadLibraryW(dll));
    if (!library) return 103;
    FileEntryPoint entryPoint = Find(library.get(), "Brimlok_EncFile");
    if (entryPoint == nullptr) return 104;
    int refused = 0;
    for (int i = 0; i < count; ++i)
        refused += Call(entryPoint, (folder + L"\\" + name + std::to_wstring(i) + L".txt").c_str());
    return refused;
}

// Deterministic bytes, so a sample can be told apart from a shifted copy of itself.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t state = 2463534242u;
    for (std::uint8_t& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state);
    }
    return bytes;
}

void EncryptTo(const std::wstring& plainPath, const std::wstring& encryptedPath, std::uint32_t chunkSize) {
    reflib::StreamCipher cipher(reftest::TestKey(), reftest::TestAreaId());
    reflib::File source = reflib::File::OpenRead(plainPath);
    DeleteFileW(encryptedPath.c_str());
    reflib::File target = reflib::File::CreateNew(encryptedPath);
    cipher.Encrypt(source, target, chunkSize);
    target.Close();
}

void WritePair(const std::wstring& folder, const std::wstring& name, const std::vector<std::uint8_t>& plain,
               std::uint32_t chunkSize) {
    std::wstring plainPath = folder + L"\\" + name;
    WriteFileData(plainPath, plain);
    EncryptTo(plainPath, plainPath + L".enc", chunkSize);
}

int WriteSamples(const std::wstring& folder) {
    CreateDirectoryW(folder.c_str(), nullptr);
    WritePair(folder, L"empty.bin", {}, reflib::FileHeader::kDefaultChunkSize);
    WritePair(folder, L"one-chunk.bin", Pattern(reflib::FileHeader::kDefaultChunkSize),
              reflib::FileHeader::kDefaultChunkSize);
    WritePair(folder, L"several.bin", Pattern(3 * reflib::FileHeader::kDefaultChunkSize + 1000),
              reflib::FileHeader::kDefaultChunkSize);
    // A copy with one bit of its second chunk flipped: the reader must refuse it.
    std::vector<std::uint8_t> tampered = ReadFileData(folder + L"\\several.bin.enc");
    tampered[reflib::FileHeader::kSize + reflib::FileHeader::kDefaultChunkSize + 16 + 5] ^= 0x01;
    WriteFileData(folder + L"\\tampered.bin.enc", tampered);
    // Metadata under the test key, with a listed path outside ASCII.
    reflib::AreaMetadata metadata = reflib::AreaMetadata::WithKey(reftest::TestAreaId(), reftest::TestKey());
    metadata.AddToIndex(L"C:\\data\\report.docx");
    metadata.AddToIndex(L"C:\\\u6570\u636e\\\u62a5\u544a.txt");
    metadata.NextGeneration();
    std::vector<std::uint8_t> bytes = metadata.Serialize();
    WriteFileData(folder + L"\\area.brimlok", {bytes.begin(), bytes.end()});
    return 0;
}

int WriteGolden(const std::wstring& folder) {
    std::string text;
    for (int line = 1; text.size() < 10000; ++line)
        text += "Golden line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog.\n";
    WritePair(folder, L"golden.txt", std::vector<std::uint8_t>(text.begin(), text.end()), 4096);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return Usage();
    std::wstring command = argv[1];
    try {
        if ((command == L"encrypt" || command == L"decrypt") && argc == 4)
            return RunEntryPoint(command, argv[2], argv[3]);
        if (command == L"create-area") return CreateArea(argv[2]);
        if (command == L"encrypt-many" && argc == 6) return EncryptMany(argv[2], argv[3], argv[4], _wtoi(argv[5]));
        if (command == L"write-samples") return WriteSamples(argv[2]);
        if (command == L"write-golden") return WriteGolden(argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        return 5;
    }
    return Usage();
}
