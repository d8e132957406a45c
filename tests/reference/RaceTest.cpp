// Two calls on one area from two processes, in the orders that used to lose a
// file: one call is held at a named step (the test build of the library) while
// the other runs, then let go. And, unforced, a delete in a loop beside the
// encryption of a large file. No order may leave a file encrypted under a key
// that is gone, or encrypted and unlisted.
#include "Area.h"
#include "AreaFixture.h"
#include "AreaSettings.h"
#include "FileCipher.h"
#include "HeldCall.h"
#include "HelperProcess.h"
#include "ReferencePaths.h"
#include "TestPattern.h"

#include <windows.h>

#include <memory>

namespace {

using reftest::AreaFixture;
using reftest::HeldCall;
using reftest::HelperProcess;
using reftest::Pattern;

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

class Race : public AreaFixture {
protected:
    Race() : m_original(Pattern(kSize)) {}

    std::wstring file() const { return FilePath(L"raced.bin"); }
    // The file encrypted, then a decrypt of it held at the step.
    std::unique_ptr<HeldCall> DecryptHeldAt(const wchar_t* step) const {
        EXPECT_EQ(CreateArea(), L"");
        WriteOriginal();
        EXPECT_EQ(Encrypt(file()), L"");
        auto decrypt = std::make_unique<HeldCall>(L"decrypt", file(), step);
        EXPECT_TRUE(decrypt->Reached()) << "the decrypt never reached " << testing::PrintToString(step);
        return decrypt;
    }
    bool TemporaryFileExists() const {
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW(FilePath(L"~brk*.tmp").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return false;
        FindClose(find);
        return true;
    }
    void WriteOriginal() const { WriteFileData(file(), m_original); }
    // Nothing lost: the encrypted file holds the area (it is listed), and decrypts.
    void ExpectListedAndDecrypts() const {
        std::wstring refused = DeleteArea();
        EXPECT_TRUE(Contains(refused, L"仍有 1 个文件"))
            << "the encrypted file is not listed: " << testing::PrintToString(refused);
        ExpectItDecrypts();
    }
    // The file decrypts to its original bytes with the area's key.
    void ExpectItDecrypts() const {
        EXPECT_EQ(Decrypt(file()), L"");
        EXPECT_TRUE(ReadFileData(file()) == m_original) << "the file does not decrypt to its original";
    }

    static constexpr std::size_t kSize = 3u * 1024 * 1024 + 17;
    std::vector<std::uint8_t> m_original;
};

// A delete while an encrypt holds at each step: refused, and the encrypt's result decrypts.
class DeleteDuringEncrypt : public Race, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(DeleteDuringEncrypt, IsRefusedAndTheFileStillDecrypts) {
    ASSERT_EQ(CreateArea(), L"");
    WriteOriginal();
    HeldCall encrypt(L"encrypt", file(), GetParam());
    ASSERT_TRUE(encrypt.Reached()) << "the encrypt never reached its step";

    std::wstring refused = DeleteArea();
    EXPECT_TRUE(Contains(refused, L"正在进行")) << testing::PrintToString(refused);
    EXPECT_TRUE(FileExists(metadataPath())) << "the area was deleted under a running encrypt";
    EXPECT_EQ(encrypt.Finish(), 0) << "the encrypt failed";
    ExpectListedAndDecrypts();
}

INSTANTIATE_TEST_SUITE_P(Steps, DeleteDuringEncrypt, testing::Values(L"listed", L"opened", L"before-rename"),
                         [](const testing::TestParamInfo<const wchar_t*>& step) {
                             std::string name;
                             for (const wchar_t* c = step.param; *c; ++c)
                                 if (*c != L'-') name += static_cast<char>(*c);
                             return name;
                         });

// An encrypt of the file a decrypt has just replaced, before the decrypt unlists it: the
// encrypt waits for the decrypt, and its result stays listed.
TEST_F(Race, AnEncryptBetweenADecryptsRenameAndItsUnlistingStaysListed) {
    std::unique_ptr<HeldCall> decrypt = DecryptHeldAt(L"before-unlist");
    HeldCall encrypt(L"encrypt", file(), L"file-busy", true);
    // It either waits for the file (as it must) or, wrongly, runs to its end at once.
    encrypt.Reached();

    EXPECT_EQ(decrypt->Finish(), 0) << "the decrypt failed";
    EXPECT_EQ(encrypt.Finish(), 0) << "the encrypt failed";
    ExpectListedAndDecrypts();
}

// A writer that does not take turns on the file (an older library, another program using the
// area's key) encrypts it again while a decrypt waits to unlist it: the decrypt sees it is not
// plain under the metadata lock, and the file stays listed.
TEST_F(Race, ADecryptNeverUnlistsAFileThatIsEncryptedAgainByThen) {
    std::unique_ptr<HeldCall> decrypt = DecryptHeldAt(L"before-unlist");
    reflib::AreaMetadata metadata = reflib::Area(reflib::AreaSettings::FromEnvironment()).Load();
    reflib::FileCipher(metadata.key(), metadata.id()).EncryptInPlace(file());
    EXPECT_EQ(decrypt->Finish(), 0) << "the decrypt failed";
    ExpectListedAndDecrypts();
}

// The decrypt's temporary file holds the plaintext before the rename: no other process may read it.
TEST_F(Race, TheTemporaryFileOfADecryptCannotBeOpenedByAnotherProcess) {
    std::unique_ptr<HeldCall> decrypt = DecryptHeldAt(L"before-rename");

    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(FilePath(L"~brk*.tmp").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << "no temporary file beside the file";
    FindClose(find);
    HANDLE reader =
        CreateFileW(FilePath(found.cFileName).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD code = GetLastError();
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    EXPECT_EQ(reader, INVALID_HANDLE_VALUE) << "another process opened the plaintext";
    EXPECT_EQ(code, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(decrypt->Finish(), 0);
    EXPECT_TRUE(ReadFileData(file()) == m_original);
}

// Unforced: a delete in a tight loop beside each of several encrypts of a large file.
TEST_F(Race, ADeleteLoopBesideALargeEncryptNeverLeavesAFileUnderADeletedKey) {
    constexpr int kRounds = 4;
    const std::vector<std::uint8_t> large = Pattern(7u * 1024 * 1024);
    int deleted = 0;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(CreateArea(), L"") << "round " << round;
        WriteFileData(file(), large);
        UniqueKernelHandle child = HelperProcess::Start(L"encrypt " + HelperProcess::Quoted(referencepaths::kDll) +
                                                        L" " + HelperProcess::Quoted(file()));
        ASSERT_TRUE(child);
        // The deletes begin once the rewrite is seen from outside (its temporary file), nothing held.
        while (WaitForSingleObject(child.get(), 0) == WAIT_TIMEOUT && !TemporaryFileExists()) Sleep(0);
        bool areaGone = false;
        while (WaitForSingleObject(child.get(), 0) == WAIT_TIMEOUT)
            if (!areaGone && DeleteArea().empty()) areaGone = true;
        deleted += areaGone;
        bool encrypted = ReadFileData(file()) != large;
        if (areaGone) {
            EXPECT_FALSE(encrypted) << "round " << round << ": the file was encrypted under a deleted key";
        } else {
            EXPECT_EQ(Decrypt(file()), L"") << "round " << round;
            EXPECT_TRUE(ReadFileData(file()) == large) << "round " << round;
            ASSERT_EQ(DeleteArea(), L"") << "round " << round;
        }
        if (encrypted && areaGone) return;  // lost; the rounds after it would only repeat the failure
    }
    RecordProperty("rounds with the area deleted during the encrypt", deleted);
}

}  // namespace
