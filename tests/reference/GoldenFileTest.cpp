// A file encrypted once and committed (tests/reference/golden): every later
// version of the library must still read it. Its key is the public test key.
#include "AreaError.h"
#include "FileCipher.h"
#include "FileHeader.h"
#include "MemoryStreams.h"
#include "ReferencePaths.h"
#include "StreamCipher.h"
#include "TestFiles.h"
#include "TestKey.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Joins the committed folder and a file name with a forward slash, e.g. Golden(L"golden.txt")
// gives kGoldenFolder + L"/golden.txt".
std::wstring Golden(const wchar_t* name) { return std::wstring(referencepaths::kGoldenFolder) + L"/" + name; }

TEST(GoldenFile, StillDecryptsToTheCommittedPlaintext) {
    std::vector<std::uint8_t> encrypted = ReadFileData(Golden(L"golden.txt.enc"));
    std::vector<std::uint8_t> expected = ReadFileData(Golden(L"golden.txt"));
    // More than 8192 bytes of plaintext means at least three chunks of 4096, so chunk boundaries
    // are exercised and not only a single chunk.
    ASSERT_GT(expected.size(), 2u * 4096) << "the golden file should span several chunks";
    // Reads the header from the first kSize bytes, so the committed file must hold at least a full
    // header.
    reflib::FileHeader header = reflib::FileHeader::Parse(
        std::span<const std::uint8_t, reflib::FileHeader::kSize>(encrypted.data(), reflib::FileHeader::kSize));
    EXPECT_EQ(header.chunkSize, 4096u);

    // The committed file is copied into a temporary folder first, because DecryptInPlace rewrites
    // the file it is given.
    TempFolder folder;
    std::wstring path = folder.File(L"golden.txt");
    WriteFileData(path, encrypted);
    reflib::FileCipher(reftest::TestKey(), reftest::TestAreaId()).DecryptInPlace(path);
    EXPECT_EQ(ReadFileData(path), expected);
}

// Deterministic mutations of the golden file, most of them in its header and
// first chunk: none may crash, decrypt, or change the file on disk.
std::vector<std::uint8_t> Mutate(const std::vector<std::uint8_t>& original, std::mt19937& random) {
    std::vector<std::uint8_t> bytes = original;
    // Returns a value from 0 to limit - 1 drawn from the shared generator, so the whole sequence
    // of mutations follows from the seed.
    auto below = [&](std::size_t limit) { return static_cast<std::size_t>(random() % limit); };
    // Most offsets are drawn from the header plus the first 32 bytes after it.
    constexpr std::size_t kFocus = reflib::FileHeader::kSize + 32;
    // Seven outcomes: cases 0 to 5 each have their own branch and 6 falls to default.
    switch (random() % 7) {
        case 0:
            // Flips a single bit somewhere in the focus range.
            bytes[below(kFocus)] ^= static_cast<std::uint8_t>(1u << below(8));
            break;
        case 1:
            // The random byte can equal the one it replaces; the caller then skips the unchanged
            // copy.
            bytes[below(reflib::FileHeader::kSize)] = static_cast<std::uint8_t>(random());
            break;
        case 2:
            // Truncates to a shorter length, possibly zero bytes.
            bytes.resize(below(bytes.size()));
            break;
        case 3:
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(kFocus)),
                         static_cast<std::uint8_t>(random()));
            break;
        case 4: {
            // The run starts before kSize - 8 and is 2 to 8 bytes long, so it never reaches past
            // the header.
            std::size_t at = below(reflib::FileHeader::kSize - 8);
            for (std::size_t i = at, end = at + 2 + below(7); i < end; ++i)
                bytes[i] = static_cast<std::uint8_t>(random());
            break;
        }
        case 5:
            // Appends 1 to 20 copies of one byte after the end.
            bytes.insert(bytes.end(), 1 + below(20), static_cast<std::uint8_t>(random()));
            break;
        default: {
            // Boundary values: zero, one, at and beside 4096, a power of two above it, beside 1u
            // << 20, and all ones.
            static constexpr std::uint32_t kSizes[] = {0,     1,        4095,           4096,       8192,
                                                       65536, 1u << 20, (1u << 20) + 1, 0xFFFFFFFFu};
            std::uint32_t size = kSizes[below(std::size(kSizes))];
            // Writes the value most significant byte first into offsets 12 to 15.
            for (std::size_t i = 0; i < 4; ++i) bytes[12 + i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
            break;
        }
    }
    return bytes;
}

TEST(HeaderFuzz, NoMutationCrashesDecryptsOrWritesOverTheFile) {
    const std::vector<std::uint8_t> original = ReadFileData(Golden(L"golden.txt.enc"));
    // Both ciphers get the key and area of the golden file, so only the mutation can make
    // decryption fail.
    reflib::StreamCipher streams(reftest::TestKey(), reftest::TestAreaId());
    reflib::FileCipher cipher(reftest::TestKey(), reftest::TestAreaId());
    TempFolder folder;
    std::wstring path = folder.File(L"fuzzed.bin");
    // A fixed seed makes every round repeatable, so a failing round number can be run again.
    std::mt19937 random(20240601);
    int tried = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes = Mutate(original, random);
        // A mutation that left the bytes unchanged would rightly decrypt, so it is not counted.
        if (bytes == original) continue;
        ++tried;
        reftest::MemorySource source(bytes);
        reftest::MemorySink sink;
        EXPECT_THROW(streams.Decrypt(source, sink), reflib::AreaError) << "round " << round;
        // Files are slower under Wine: every fourth mutation also goes through the in-place path.
        if (round % 4 != 0) continue;
        WriteFileData(path, bytes);
        EXPECT_THROW(cipher.DecryptInPlace(path), reflib::AreaError) << "round " << round;
        // ASSERT stops at the first round that altered the file, because later rounds would start
        // from a file that no longer matches bytes.
        ASSERT_EQ(ReadFileData(path), bytes) << "round " << round << " changed the file";
    }
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"fuzzed.bin"}) << "a temporary file was left";
    // At most 100 of the 3000 rounds may come out unchanged.
    EXPECT_GT(tried, 2900);
}

}  // namespace
