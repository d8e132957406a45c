// In-place encryption and decryption through the format library: round trips
// at the sizes around chunk boundaries, and a table of tampered files that must
// each be refused with the file left byte for byte.
#include "AreaError.h"
#include "FileCipher.h"
#include "FileHeader.h"
#include "Random.h"
#include "TestFiles.h"
#include "common/TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

namespace {

using reflib::AreaError;
using reflib::Failure;
using reflib::FileCipher;
using reflib::FileHeader;

constexpr std::size_t kChunk = FileHeader::kDefaultChunkSize;
// Each chunk's record is its ciphertext plus 16 bytes, the per-chunk overhead that EncryptedSize
// also counts.
constexpr std::size_t kRecord = kChunk + 16;
constexpr std::size_t kHeader = FileHeader::kSize;

// mt19937 with a fixed seed, so a given size gets the same bytes on every run.
std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> bytes(size);
    std::mt19937 generator(seed);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(generator());
    return bytes;
}

// Each instance gets a fresh random key and id, so two Area objects act as two unrelated areas.
struct Area {
    std::array<std::uint8_t, 32> key{};
    reflib::AreaId id{};
    Area() {
        reflib::Random::Fill(key);
        reflib::Random::Fill(id);
    }
    FileCipher Cipher() const { return FileCipher(key, id); }
};

std::size_t EncryptedSize(std::size_t plain) {
    // An empty file still gets one chunk: 0 bytes give kHeader + 16, and kChunk + 1 bytes give
    // kHeader + kChunk + 1 + 32.
    std::size_t chunks = plain == 0 ? 1 : (plain + kChunk - 1) / kChunk;
    return kHeader + plain + 16 * chunks;
}

bool SameTime(const FILETIME& expected, const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    // Only the last write time is compared.
    return CompareFileTime(&expected, &data.ftLastWriteTime) == 0;
}

class RoundTrip : public testing::TestWithParam<std::size_t> {};

TEST_P(RoundTrip, EncryptsInPlaceAndDecryptsToTheOriginal) {
    TempFolder folder;
    std::wstring path = folder.File(L"plain.bin");
    std::vector<std::uint8_t> original = RandomBytes(GetParam(), static_cast<unsigned>(GetParam()));
    WriteFileData(path, original);
    // This fixed time is set as the last write time, and both encryption and decryption must keep
    // it.
    FILETIME stamp{0x12345678, 0x01d00000};
    HANDLE handle = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(handle, nullptr, nullptr, &stamp);
    CloseHandle(handle);
    Area area;

    area.Cipher().EncryptInPlace(path);
    std::vector<std::uint8_t> encrypted = ReadFileData(path);
    EXPECT_EQ(encrypted.size(), EncryptedSize(original.size()));
    EXPECT_TRUE(FileHeader::StartsWithMagic(encrypted));
    if (original.size() >= 16) {  // a shorter run of bytes may occur in any ciphertext by chance
        // The first 64 bytes of the plaintext, or fewer for a shorter file, must not appear
        // anywhere in the encrypted file.
        EXPECT_EQ(
            std::search(encrypted.begin(), encrypted.end(), original.begin(),
                        original.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(original.size(), 64))),
            encrypted.end())
            << "plaintext shows through";
    }
    EXPECT_TRUE(SameTime(stamp, path)) << "times not carried over";

    area.Cipher().DecryptInPlace(path);
    EXPECT_EQ(ReadFileData(path), original);
    EXPECT_TRUE(SameTime(stamp, path));
    // Only the file itself may remain in the folder.
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"plain.bin"}) << "a temporary file was left";
}

// The sizes sit around one chunk and four chunks, plus a large file of 10 MiB.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip,
                         testing::Values(0, 1, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk + 17, 4 * kChunk,
                                         4 * kChunk + 1, 10 * 1024 * 1024),
                         [](const testing::TestParamInfo<std::size_t>& testCase) {
                             return "Bytes" + std::to_string(testCase.param);
                         });

TEST(FileCipher, KeepsTheHiddenAttribute) {
    TempFolder folder;
    std::wstring path = folder.File(L"hidden.txt");
    WriteFileData(path, RandomBytes(100, 1));
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    Area area;
    area.Cipher().EncryptInPlace(path);
    EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(FileCipher, RefusesToEncryptTwice) {
    TempFolder folder;
    std::wstring path = folder.File(L"twice.bin");
    WriteFileData(path, RandomBytes(1000, 2));
    Area area;
    area.Cipher().EncryptInPlace(path);
    std::vector<std::uint8_t> once = ReadFileData(path);
    try {
        // A second encryption must be refused as AlreadyEncrypted with the path, and must leave
        // the bytes from the first encryption.
        area.Cipher().EncryptInPlace(path);
        FAIL() << "encrypted twice";
    } catch (const AreaError& error) {
        EXPECT_EQ(error.failure(), Failure::AlreadyEncrypted);
        EXPECT_EQ(error.path(), path);
    }
    EXPECT_EQ(ReadFileData(path), once);
}

// A tampering of an encrypted file of four chunks, and the refusal it must meet.
struct Tampering {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&, const std::vector<std::uint8_t>& other)> apply;
    Failure expected;
};

void PrintTo(const Tampering& tampering, std::ostream* out) { *out << tampering.name; }

// XOR with 0x04 flips a single bit, so the length and every other byte stay the same.
void Flip(std::vector<std::uint8_t>& bytes, std::size_t offset) { bytes[offset] ^= 0x04; }

// A plaintext of 5 * kChunk + 1234 bytes gives six chunks: five full records and a last one of
// 1234 + 16 bytes. Cuts at kHeader + 2 or 4 records end on a record boundary and are expected to
// be Truncated. A cut inside a record is expected to be Damaged. kHeader + 5 * kRecord drops only
// the short last chunk.
const Tampering kTamperings[] = {
    {"MagicBit", [](auto& b, auto&) { Flip(b, 0); }, Failure::NotEncrypted},
    {"VersionBit", [](auto& b, auto&) { Flip(b, 9); }, Failure::Damaged},
    {"ChunkSizeBit", [](auto& b, auto&) { Flip(b, 13); }, Failure::Damaged},
    {"SaltBit", [](auto& b, auto&) { Flip(b, 40); }, Failure::Damaged},
    {"HeaderMacBit", [](auto& b, auto&) { Flip(b, 90); }, Failure::Damaged},
    {"AreaIdBit", [](auto& b, auto&) { Flip(b, 20); }, Failure::OtherArea},
    {"AnotherAreasFile", [](auto& b, auto& other) { b = other; }, Failure::OtherArea},
    {"AnotherKeyWithOurId",
     [](auto& b, auto& other) {
         auto forged = other;
         // Bytes 16 to 31 of our file replace the same range in the other area's file, and the
         // table expects Damaged here rather than OtherArea.
         std::copy(b.begin() + 16, b.begin() + 32, forged.begin() + 16);
         b = forged;
     },
     Failure::Damaged},
    {"ChunkBit", [](auto& b, auto&) { Flip(b, kHeader + kRecord + 1000); }, Failure::Damaged},
    {"TagBit", [](auto& b, auto&) { Flip(b, kHeader + kRecord - 3); }, Failure::Damaged},
    {"LastChunkBit", [](auto& b, auto&) { Flip(b, b.size() - 20); }, Failure::Damaged},
    {"CutInsideHeader", [](auto& b, auto&) { b.resize(50); }, Failure::Truncated},
    {"CutAfterHeader", [](auto& b, auto&) { b.resize(kHeader); }, Failure::Truncated},
    {"CutAtChunkBoundary", [](auto& b, auto&) { b.resize(kHeader + 2 * kRecord); }, Failure::Truncated},
    {"CutInsideChunk", [](auto& b, auto&) { b.resize(kHeader + kRecord + 500); }, Failure::Damaged},
    {"CutInsideLastChunk", [](auto& b, auto&) { b.resize(b.size() - 1); }, Failure::Damaged},
    {"CutAtBlockBoundary", [](auto& b, auto&) { b.resize(kHeader + 4 * kRecord); }, Failure::Truncated},
    {"LastChunkDropped", [](auto& b, auto&) { b.resize(kHeader + 5 * kRecord); }, Failure::Truncated},
    {"ChunksSwapped",
     [](auto& b, auto&) {
         // The first two records trade places, and each stays intact on its own.
         std::swap_ranges(b.begin() + kHeader, b.begin() + kHeader + kRecord, b.begin() + kHeader + kRecord);
     },
     Failure::Damaged},
    {"BytesAppended", [](auto& b, auto&) { b.push_back(0); }, Failure::Damaged},
    {"EmptyChunkAppended", [](auto& b, auto&) { b.insert(b.end(), 16, 0); }, Failure::Damaged},
};

class Tampered : public testing::TestWithParam<Tampering> {};

TEST_P(Tampered, IsRefusedAndTheFileStaysAsItWas) {
    TempFolder folder;
    std::wstring path = folder.File(L"secret.bin");
    std::wstring otherPath = folder.File(L"other.bin");
    std::vector<std::uint8_t> plain = RandomBytes(5 * kChunk + 1234, 7);
    WriteFileData(path, plain);
    WriteFileData(otherPath, plain);
    Area area, otherArea;
    area.Cipher().EncryptInPlace(path);
    otherArea.Cipher().EncryptInPlace(otherPath);
    std::vector<std::uint8_t> bytes = ReadFileData(path);
    // apply receives the other area's encrypted file, which the substitution and forgery cases
    // use.
    GetParam().apply(bytes, ReadFileData(otherPath));
    // The other file is removed so that the folder check below sees only secret.bin.
    DeleteFileW(otherPath.c_str());
    WriteFileData(path, bytes);

    try {
        area.Cipher().DecryptInPlace(path);
        FAIL() << "tampered file decrypted";
    } catch (const AreaError& error) {
        EXPECT_EQ(static_cast<int>(error.failure()), static_cast<int>(GetParam().expected));
        EXPECT_EQ(error.path(), path);
    }
    // The refusal must leave the tampered bytes exactly as they were written.
    EXPECT_EQ(ReadFileData(path), bytes);
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"secret.bin"}) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Table, Tampered, testing::ValuesIn(kTamperings),
                         [](const testing::TestParamInfo<Tampering>& testCase) { return testCase.param.name; });

}  // namespace
