// An area whose metadata is damaged, rolled back or missing: nothing is lost,
// no new key is made over the old area, and every file still decrypts.
#include "AreaFixture.h"
#include "FileHeader.h"

#include <windows.h>

namespace {

using reftest::AreaFixture;

// The bytes of the text without its terminator, as the file holds them.
std::vector<std::uint8_t> Text(const char* text) { return std::vector<std::uint8_t>(text, text + strlen(text)); }

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

class AreaRecovery : public AreaFixture {
protected:
    std::wstring first() const { return FilePath(L"first.txt"); }
    std::wstring second() const { return FilePath(L"second.txt"); }
    // Writes the file afresh on each call, so every use starts from a plain file.
    std::wstring third() const {
        std::wstring path = FilePath(L"third.txt");
        WriteFileData(path, Text("third file"));
        return path;
    }

    // Leaves both files encrypted and listed. An ASSERT in this helper ends only the helper, not
    // the test.
    void EncryptBoth() const {
        WriteFileData(first(), Text("first file"));
        WriteFileData(second(), Text("second file"));
        ASSERT_EQ(Encrypt(first()), L"");
        ASSERT_EQ(Encrypt(second()), L"");
    }

    // Decrypting both files and comparing their contents shows nothing was lost, whatever the test
    // did to the metadata.
    void ExpectBothDecrypt() const {
        EXPECT_EQ(Decrypt(first()), L"");
        EXPECT_EQ(Decrypt(second()), L"");
        EXPECT_EQ(ReadFileData(first()), Text("first file"));
        EXPECT_EQ(ReadFileData(second()), Text("second file"));
    }
};

TEST_F(AreaRecovery, AnOlderCopyOfTheMetadataIsRefusedAndNeverLetsTheAreaGo) {
    ASSERT_EQ(CreateArea(), L"");
    WriteFileData(first(), Text("first file"));
    ASSERT_EQ(Encrypt(first()), L"");
    // The snapshot is taken while only the first file is listed. Writing it back after the second
    // encrypt rolls the metadata back one step.
    std::vector<std::uint8_t> older = ReadFileData(metadataPath());
    WriteFileData(second(), Text("second file"));
    ASSERT_EQ(Encrypt(second()), L"");
    WriteFileData(metadataPath(), older);  // lists only the first file

    // Each of the three requests must refuse with the not-latest text and name the metadata path
    // on a line of its own.
    for (const std::wstring& text : {CreateArea(), DeleteArea(), Encrypt(third())}) {
        EXPECT_TRUE(Contains(text, L"不是最新的")) << testing::PrintToString(text);
        EXPECT_TRUE(Contains(text, L"\n" + metadataPath() + L"\n")) << testing::PrintToString(text);
    }
    // The second file still decrypts, although the older index does not list it.
    ExpectBothDecrypt();
    EXPECT_TRUE(Contains(DeleteArea(), L"不是最新的"));
    // Neither the refusals nor the decrypts may rewrite the rolled-back metadata.
    EXPECT_EQ(ReadFileData(metadataPath()), older) << "the refused metadata was overwritten";
}

TEST_F(AreaRecovery, ADamagedIndexStillLetsEveryFileBeDecrypted) {
    ASSERT_EQ(CreateArea(), L"");
    EncryptBoth();
    std::vector<std::uint8_t> bytes = ReadFileData(metadataPath());
    bytes[bytes.size() - 32 - 20] ^= 0x04;  // one bit of the encrypted index, before the MAC
    WriteFileData(metadataPath(), bytes);

    // A damaged index must be called damaged, and the text must tell that the files can still be
    // decrypted one by one.
    std::wstring refused = Encrypt(third());
    EXPECT_TRUE(Contains(refused, L"已损坏")) << testing::PrintToString(refused);
    EXPECT_TRUE(Contains(refused, L"仍可逐个解密")) << testing::PrintToString(refused);
    ExpectBothDecrypt();
    EXPECT_TRUE(Contains(DeleteArea(), L"已损坏"));
    // The damaged bytes stay exactly as they were.
    EXPECT_EQ(ReadFileData(metadataPath()), bytes);
}

TEST_F(AreaRecovery, AMissingMetadataFileIsNeverReplacedByANewKey) {
    ASSERT_EQ(CreateArea(), L"");
    EncryptBoth();
    // The metadata is gone but area.key remains. Create must refuse to make a new key and name
    // area.key.
    ASSERT_TRUE(DeleteFileW(metadataPath().c_str()));

    std::wstring refused = CreateArea();
    EXPECT_TRUE(Contains(refused, L"不会创建新的密钥")) << testing::PrintToString(refused);
    EXPECT_TRUE(Contains(refused, L"area.key")) << "the text says what it found";
    EXPECT_FALSE(FileExists(metadataPath())) << "a new area was made over the old one";
    EXPECT_TRUE(Contains(Encrypt(third()), L"不会创建新的密钥"));
    ExpectBothDecrypt();

    // Without the key copy too, the generation recorded for the folder still tells.
    ASSERT_TRUE(DeleteFileW((areaFolder() + L"\\area.key").c_str()));
    // With both files gone, only the registry record under HKEY_CURRENT_USER shows that an area
    // existed, and the text must say so.
    refused = CreateArea();
    EXPECT_TRUE(Contains(refused, L"不会创建新的密钥")) << testing::PrintToString(refused);
    EXPECT_TRUE(Contains(refused, L"HKEY_CURRENT_USER")) << testing::PrintToString(refused);
    EXPECT_FALSE(FileExists(metadataPath()));
}

TEST_F(AreaRecovery, ADeletedAreaLeavesNoTraceAndANewOneCanBeMade) {
    ASSERT_EQ(CreateArea(), L"");
    // A successful delete must also drop the folder's record; otherwise the next create would
    // refuse, as in the test above.
    ASSERT_EQ(DeleteArea(), L"");
    EXPECT_EQ(CreateArea(), L"") << "a deleted area is no trace of one";
}

TEST_F(AreaRecovery, AnUnlistedFileOfTheAreaMetAgainIsListedAgain) {
    ASSERT_EQ(CreateArea(), L"");
    WriteFileData(first(), Text("first file"));
    ASSERT_EQ(Encrypt(first()), L"");
    std::wstring copy = FilePath(L"copy.txt");
    ASSERT_TRUE(CopyFileW(first().c_str(), copy.c_str(), TRUE));  // encrypted, but never listed

    // When the copy is met, encrypt refuses it as already encrypted and lists it, so delete now
    // counts two files.
    EXPECT_TRUE(Contains(Encrypt(copy), L"已经加密"));
    EXPECT_TRUE(Contains(DeleteArea(), L"仍有 2 个文件"));
    ASSERT_EQ(Decrypt(first()), L"");
    // After the first file is decrypted, delete still counts the copy and names it.
    std::wstring refused = DeleteArea();
    EXPECT_TRUE(Contains(refused, L"仍有 1 个文件")) << testing::PrintToString(refused);
    EXPECT_TRUE(Contains(refused, copy)) << testing::PrintToString(refused);
}

TEST_F(AreaRecovery, AKeyCopyDamagedIsWrittenAgainAtCreateSoFilesDecryptWithoutTheMetadata) {
    ASSERT_EQ(CreateArea(), L"");
    EncryptBoth();
    std::wstring keyCopy = areaFolder() + L"\\area.key";
    std::vector<std::uint8_t> sound = ReadFileData(keyCopy);
    std::vector<std::uint8_t> damaged = sound;
    // Flips one bit at the end of the key copy.
    damaged.back() ^= 0x01;
    WriteFileData(keyCopy, damaged);

    std::wstring notice = CreateArea();
    // Create rewrites the key copy from the intact metadata, says so, and names the copy on its
    // own line.
    EXPECT_TRUE(Contains(notice, L"已根据完好的元数据重新写入")) << testing::PrintToString(notice);
    EXPECT_TRUE(Contains(notice, L"\n" + keyCopy + L"\n")) << testing::PrintToString(notice);
    EXPECT_EQ(CreateArea(), L"") << "a mended key copy is mended once";
    // With the metadata deleted, only the rewritten key copy is left to decrypt with.
    ASSERT_TRUE(DeleteFileW(metadataPath().c_str()));
    ExpectBothDecrypt();
}

TEST_F(AreaRecovery, ARefusalPromisesTheKeyCopyOnlyWhenItOpens) {
    ASSERT_EQ(CreateArea(), L"");
    EncryptBoth();
    std::vector<std::uint8_t> bytes = ReadFileData(metadataPath());
    // The metadata is damaged but the key copy is sound, so the refusal may promise decrypting the
    // files one by one.
    bytes.back() ^= 0x01;
    WriteFileData(metadataPath(), bytes);
    EXPECT_TRUE(Contains(Encrypt(third()), L"仍可逐个解密")) << "the key copy opens";

    std::wstring keyCopy = areaFolder() + L"\\area.key";
    std::vector<std::uint8_t> copy = ReadFileData(keyCopy);
    copy.back() ^= 0x01;
    WriteFileData(keyCopy, copy);
    // With both damaged, every request must call the area damaged, drop that promise, and say the
    // key copy cannot be used either.
    for (const std::wstring& text : {CreateArea(), Encrypt(third()), Decrypt(first()), DeleteArea()}) {
        EXPECT_TRUE(Contains(text, L"已损坏")) << testing::PrintToString(text);
        EXPECT_FALSE(Contains(text, L"仍可逐个解密")) << testing::PrintToString(text);
        EXPECT_TRUE(Contains(text, L"也无法使用")) << testing::PrintToString(text);
    }
}

// A record of the wrong size says nothing about the generation; the key copy still decrypts.
TEST_F(AreaRecovery, ARecordOfTheWrongSizeIsReportedAndFilesStillDecrypt) {
    ASSERT_EQ(CreateArea(), L"");
    EncryptBoth();
    // The record's value name is the area folder in upper case under the library's Areas key. Two
    // bytes do not match the size of a record.
    std::wstring name = areaFolder();
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    const std::uint8_t twoBytes[] = {1, 2};
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Brimlok\\Areas", name.c_str(), REG_BINARY, twoBytes, 2),
              ERROR_SUCCESS);

    // Each request must mention the record and name it.
    for (const std::wstring& text : {CreateArea(), Encrypt(third()), DeleteArea()}) {
        EXPECT_TRUE(Contains(text, L"记录")) << testing::PrintToString(text);
        EXPECT_TRUE(Contains(text, name)) << testing::PrintToString(text);
    }
    ExpectBothDecrypt();
}

// Plain requests on files, each test starting with a fresh create.
class FileRequests : public AreaFixture {};

TEST_F(FileRequests, AFileEncryptedTwiceGetsAFreshSaltAndOtherCiphertext) {
    ASSERT_EQ(CreateArea(), L"");
    std::wstring file = FilePath(L"same.txt");
    // The plaintext is 100000 repeated bytes, so equal ciphertext could only come from reused keys
    // and nonces.
    WriteFileData(file, std::vector<std::uint8_t>(100000, 'a'));
    ASSERT_EQ(Encrypt(file), L"");
    std::vector<std::uint8_t> once = ReadFileData(file);
    ASSERT_EQ(Decrypt(file), L"");
    ASSERT_EQ(Encrypt(file), L"");
    std::vector<std::uint8_t> twice = ReadFileData(file);
    ASSERT_EQ(once.size(), twice.size());
    // Bytes 32 to 63 of the encrypted file, which this test takes as the salt.
    auto salt = [](const std::vector<std::uint8_t>& bytes) {
        return std::vector<std::uint8_t>(bytes.begin() + 32, bytes.begin() + 64);
    };
    EXPECT_NE(salt(once), salt(twice));
    std::size_t header = reflib::FileHeader::kSize;
    std::size_t same = 0;
    // Counts the positions after the header where the two ciphertexts agree. Unrelated bytes agree
    // about once in 256, so the bound of one in 64 leaves room without letting a repeat through.
    for (std::size_t i = header; i < once.size(); ++i) same += once[i] == twice[i];
    EXPECT_LT(same, (once.size() - header) / 64) << "the ciphertext repeats: same keys and nonces";
}

TEST_F(FileRequests, APathInOnePairOfQuotesIsTakenWithoutThem) {
    ASSERT_EQ(CreateArea(), L"");
    std::wstring file = FilePath(L"quoted.txt");
    WriteFileData(file, Text("quoted"));
    // Both requests strip one pair of quotes around the path.
    ASSERT_EQ(Encrypt(L"\"" + file + L"\""), L"");
    ASSERT_EQ(Decrypt(L"\"" + file + L"\""), L"");
    EXPECT_EQ(ReadFileData(file), Text("quoted"));
}

TEST_F(FileRequests, ADeviceNameIsCalledADevice) {
    ASSERT_EQ(CreateArea(), L"");
    // A reserved device name must be called a device, and the text must repeat the name.
    for (const wchar_t* device : {L"CON", L"NUL", L"COM1"}) {
        std::wstring text = Encrypt(device);
        EXPECT_TRUE(Contains(text, L"是设备名")) << testing::PrintToString(text);
        EXPECT_TRUE(Contains(text, device)) << testing::PrintToString(text);
    }
}

TEST_F(FileRequests, AFileHeldOpenByAnotherProgramIsSaidToBeAndLeftAsItWas) {
    ASSERT_EQ(CreateArea(), L"");
    std::wstring file = FilePath(L"held.txt");
    WriteFileData(file, Text("held open"));
    // Opened as an editor does: reading, sharing reads, not deletion.
    // Also one that shares deletion: it would still block the replace at the end of the rewrite.
    const std::pair<DWORD, DWORD> holders[] = {{GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE},
                                               {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
                                               {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}};
    // Each holder is tried alone and closed before the checks, so the file can be read back.
    for (auto [access, sharing] : holders) {
        HANDLE holder = CreateFileW(file.c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        std::wstring text = Encrypt(file);
        CloseHandle(holder);
        EXPECT_TRUE(Contains(text, L"正被另一个程序打开")) << testing::PrintToString(text);
        EXPECT_TRUE(Contains(text, L"\n" + file + L"\n")) << "the path on a line of its own";
        EXPECT_EQ(ReadFileData(file), Text("held open"));
        // Only the area folder and the file may remain, which shows no temporary file was left.
        EXPECT_EQ(m_folder.Names(), (std::vector<std::wstring>{L"area", L"held.txt"})) << "a temporary file stayed";
    }
    EXPECT_EQ(Encrypt(file), L"") << "once closed, it encrypts";
}

TEST_F(FileRequests, AUsersFileNamedLikeATemporaryFileIsNeverTouched) {
    ASSERT_EQ(CreateArea(), L"");
    // A user file named in the form of a temporary file, which the cleanup must leave alone.
    std::wstring mine = FilePath(L"~brk0123456789abcdef.tmp");
    WriteFileData(mine, Text("a file of my own"));
    std::wstring file = FilePath(L"beside.txt");
    WriteFileData(file, Text("beside it"));
    ASSERT_EQ(Encrypt(file), L"");
    ASSERT_EQ(Decrypt(file), L"");
    EXPECT_TRUE(FileExists(mine)) << "the user's file was removed as a leftover";
    EXPECT_EQ(ReadFileData(mine), Text("a file of my own"));
}

// Rewriting one name of a file with several would leave the plaintext under the others.
TEST_F(FileRequests, AFileOfSeveralHardLinksIsRefused) {
    ASSERT_EQ(CreateArea(), L"");
    std::wstring file = FilePath(L"linked.txt"), other = FilePath(L"other-name.txt");
    WriteFileData(file, Text("two names"));
    // Two names for one file: encrypting through either name must be refused and leave the content
    // plain.
    ASSERT_TRUE(CreateHardLinkW(other.c_str(), file.c_str(), nullptr));
    for (const std::wstring& path : {file, other}) {
        std::wstring text = Encrypt(path);
        EXPECT_TRUE(Contains(text, L"硬链接")) << testing::PrintToString(text);
        EXPECT_EQ(ReadFileData(path), Text("two names"));
    }
    // Delete succeeds only if neither refused name stayed in the index.
    EXPECT_EQ(DeleteArea(), L"") << "a refused file was left listed";
}

TEST_F(FileRequests, ADecryptThatSucceededIsSaidToHaveSucceededWhenTheIndexCannotBeSaved) {
    ASSERT_EQ(CreateArea(), L"");
    std::wstring file = FilePath(L"decrypted.txt");
    WriteFileData(file, Text("decrypted"));
    ASSERT_EQ(Encrypt(file), L"");
    // Read, not shared for deletion: the new metadata cannot be renamed over it.
    HANDLE holder =
        CreateFileW(metadataPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // The decrypt itself succeeds, but saving the index cannot replace the held metadata. The text
    // must start with the success text and name the file.
    std::wstring text = Decrypt(file);
    CloseHandle(holder);
    EXPECT_EQ(ReadFileData(file), Text("decrypted"));
    EXPECT_TRUE(text.rfind(L"解密成功", 0) == 0) << testing::PrintToString(text);
    EXPECT_FALSE(Contains(text, L"解密失败")) << testing::PrintToString(text);
    EXPECT_TRUE(Contains(text, L"\n" + file + L"\n")) << "the text names the user's file";
    // Once the holder is closed, delete succeeds, so the plain file still listed does not block
    // it.
    EXPECT_EQ(DeleteArea(), L"") << "a listed plain file does not hold the area";
}

TEST_F(FileRequests, ADeviceNameGetsTheSameTextEveryTime) {
    ASSERT_EQ(CreateArea(), L"");
    for (const wchar_t* device : {L"CON", L"NUL", L"COM1", L"AUX", L"PRN", L"LPT1"}) {
        // The first two characters are left out of the comparison, so decrypt may open its text
        // differently. The rest must match the first encrypt each time.
        std::wstring first = Encrypt(device);
        EXPECT_TRUE(Contains(first, L"是设备名")) << testing::PrintToString(first);
        EXPECT_FALSE(Contains(first, L"未知错误"))
            << "a device name is no system error: " << testing::PrintToString(first);
        for (const std::wstring& again : {Encrypt(device), Decrypt(device), Encrypt(device)})
            EXPECT_EQ(again.substr(2), first.substr(2)) << testing::PrintToString(device);
    }
}

}  // namespace
