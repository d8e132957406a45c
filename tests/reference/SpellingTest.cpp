// The area's folder and files under every spelling Wine can make of them:
// capitals, \\?\, a trailing dot, a second drive letter mapped to the same
// folder through the prefix's dosdevices, a directory symbolic link (the host
// makes the last two: spellings.sh, a ctest fixture). The area's own files are
// refused under each, and an older copy of the metadata is refused under each.
#include "AreaFixture.h"
#include "FileCipher.h"
#include "GenerationRecord.h"

#include <windows.h>

#include <filesystem>
#include <functional>

namespace {

using reftest::AreaFixture;

// Root of the folders the host fixture prepares: real ones under \real, a directory link under
// \linked and a file link under \links.
constexpr wchar_t kRoot[] = L"C:\\brimlok-spellings";
// Its spellings put the unique name right after R:\, so this drive must map to kRoot\real for them
// to reach the same area.
constexpr wchar_t kSecondDrive[] = L"R:\\";

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Upper-cases the copy in place over its full length and returns it.
std::wstring Upper(std::wstring text) {
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::vector<std::uint8_t> Text(const char* text) { return std::vector<std::uint8_t>(text, text + strlen(text)); }

// One way of writing the same area folder: folder() builds the folder from the test's unique name,
// and fileSuffix is appended after each file name.
struct Spelling {
    const char* name;
    std::function<std::wstring(const std::wstring& unique)> folder;  // the area folder, spelled so
    const wchar_t* fileSuffix;                                       // after a file's name (a trailing dot)
};

// Lets the test framework print a parameter by its name instead of its raw bytes.
void PrintTo(const Spelling& spelling, std::ostream* out) { *out << spelling.name; }

// TrailingDot uses the Plain folder and differs only in its file suffix; DirectorySymlink reaches
// the area through kRoot\linked, which must resolve to kRoot\real.
const Spelling kSpellings[] = {
    {"Plain", [](auto& u) { return std::wstring(kRoot) + L"\\real\\" + u + L"\\area"; }, L""},
    {"Capitals", [](auto& u) { return Upper(std::wstring(kRoot) + L"\\real\\" + u + L"\\area"); }, L""},
    {"Extended", [](auto& u) { return L"\\\\?\\" + std::wstring(kRoot) + L"\\real\\" + u + L"\\area"; }, L""},
    {"TrailingDot", [](auto& u) { return std::wstring(kRoot) + L"\\real\\" + u + L"\\area"; }, L"."},
    {"SecondDrive", [](auto& u) { return std::wstring(kSecondDrive) + u + L"\\area"; }, L""},
    {"DirectorySymlink", [](auto& u) { return std::wstring(kRoot) + L"\\linked\\" + u + L"\\area"; }, L""},
};

// An area in the folder the host mapped, made under its plain spelling.
class Spellings : public AreaFixture, public testing::WithParamInterface<Spelling> {
protected:
    // The process id and tick count keep each test's folder apart from earlier runs and other
    // processes; the base is created before the area folder is chosen beneath it.
    Spellings()
        : m_unique(L"t" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64())),
          m_base(std::wstring(kRoot) + L"\\real\\" + m_unique) {
        CreateDirectoryW(m_base.c_str(), nullptr);
        UseAreaFolder(m_base + L"\\area");
    }
    // Errors are ignored so teardown always finishes. The generation record value is removed under
    // the upper-cased plain and second-drive spellings, the only two cleared here.
    ~Spellings() override {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(m_base), ignored);
        for (const std::wstring& folder : {m_base + L"\\area", std::wstring(kSecondDrive) + m_unique + L"\\area"})
            RegDeleteKeyValueW(HKEY_CURRENT_USER, reflib::GenerationRecord::kKey, Upper(folder).c_str());
    }

    // A failed assertion here skips the test body, so a run without the host's mappings fails at
    // once with a reason.
    void SetUp() override {
        ASSERT_NE(GetFileAttributesW(kSecondDrive), INVALID_FILE_ATTRIBUTES)
            << "R: is not mapped: run through ctest, whose fixture reference-spellings maps it";
        ASSERT_NE(GetFileAttributesW((std::wstring(kRoot) + L"\\linked").c_str()), INVALID_FILE_ATTRIBUTES);
    }

    std::wstring plainArea() const { return m_base + L"\\area"; }
    std::wstring spelledArea() const { return GetParam().folder(m_unique); }
    // User files sit beside the area folder, not inside it.
    std::wstring userFile(const wchar_t* name) const { return m_base + L"\\" + name; }

    std::wstring m_unique;
    std::wstring m_base;
};

// One encrypted user file gives the area a listed file; each of the area's own files is then
// addressed through the spelled folder.
TEST_P(Spellings, TheAreasOwnFilesAreRefused) {
    ASSERT_EQ(CreateArea(), L"");
    std::wstring mine = userFile(L"mine.txt");
    WriteFileData(mine, Text("my file"));
    ASSERT_EQ(Encrypt(mine), L"");
    for (const wchar_t* name : {L"area.key", L"area.brimlok", L"area.lock"}) {
        std::wstring own = plainArea() + L"\\" + name;
        std::vector<std::uint8_t> before = ReadFileData(own);
        // Only "Capitals" starts with 'C', so that spelling also upper-cases the file name.
        std::wstring spelled =
            spelledArea() + L"\\" + (GetParam().name[0] == 'C' ? Upper(name) : name) + GetParam().fileSuffix;
        // Both directions must be refused, and the bytes compared below show neither call touched
        // the file.
        for (const std::wstring& text : {Encrypt(spelled), Decrypt(spelled)}) {
            EXPECT_TRUE(Contains(text, L"加密区自己的文件"))
                << testing::PrintToString(spelled) << ": " << testing::PrintToString(text);
        }
        EXPECT_TRUE(ReadFileData(own) == before) << testing::PrintToString(own) << " changed";
    }
    // The user file still decrypts and the area deletes, so the refused calls changed no state.
    EXPECT_EQ(Decrypt(mine), L"");
    EXPECT_EQ(ReadFileData(mine), Text("my file"));
    EXPECT_EQ(DeleteArea(), L"");
}

// After the second encrypt the metadata is put back to its copy from after the first, which lists
// only the first file.
TEST_P(Spellings, AnOlderCopyOfTheMetadataIsRefused) {
    ASSERT_EQ(CreateArea(), L"");
    std::wstring first = userFile(L"first.txt"), second = userFile(L"second.txt");
    WriteFileData(first, Text("first"));
    WriteFileData(second, Text("second"));
    ASSERT_EQ(Encrypt(first), L"");
    std::wstring metadata = plainArea() + L"\\area.brimlok";
    std::vector<std::uint8_t> older = ReadFileData(metadata);
    ASSERT_EQ(Encrypt(second), L"");
    std::vector<std::uint8_t> latest = ReadFileData(metadata);
    WriteFileData(metadata, older);  // lists only the first file

    // All three calls go through the spelled folder and must each report the metadata as out of
    // date, so the stored generation has to match under every spelling.
    UseAreaFolder(spelledArea());
    std::wstring third = userFile(L"third.txt");
    WriteFileData(third, Text("third"));
    for (const std::wstring& text : {CreateArea(), DeleteArea(), Encrypt(third)})
        EXPECT_TRUE(Contains(text, L"不是最新的")) << testing::PrintToString(text);
    // A delete run under the stale index would have removed the metadata, and an encrypt would
    // have changed the third file.
    EXPECT_TRUE(FileExists(metadata)) << "the area was deleted with an older index";
    EXPECT_EQ(ReadFileData(third), Text("third"));

    // With the latest copy back under the plain folder, both files decrypt and the area deletes,
    // so the refusals left nothing broken.
    UseAreaFolder(plainArea());
    WriteFileData(metadata, latest);
    EXPECT_EQ(Decrypt(first), L"");
    EXPECT_EQ(Decrypt(second), L"");
    EXPECT_EQ(DeleteArea(), L"");
}

// Each test is named after its spelling.
INSTANTIATE_TEST_SUITE_P(Table, Spellings, testing::ValuesIn(kSpellings),
                         [](const testing::TestParamInfo<Spelling>& testCase) { return testCase.param.name; });

// A symbolic link to a file: the file it names is encrypted in its place, the link stays a link.
class LinkedFile : public AreaFixture {};

// Equal bytes through the link and at its target after the encrypt show the link still points at
// the file and was not replaced by a separate one.
TEST_F(LinkedFile, IsEncryptedAsTheFileItNames) {
    std::wstring target = std::wstring(kRoot) + L"\\links\\target.txt";
    std::wstring link = std::wstring(kRoot) + L"\\links\\named.txt";
    ASSERT_NE(GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES)
        << "no link: run through ctest, whose fixture reference-spellings makes it";
    ASSERT_EQ(CreateArea(), L"");
    WriteFileData(target, Text("named through a link"));

    ASSERT_EQ(Encrypt(link), L"");
    EXPECT_TRUE(reflib::FileCipher::EncryptedAreaOf(target).has_value()) << "the file the link names is still plain";
    EXPECT_TRUE(ReadFileData(link) == ReadFileData(target)) << "the link no longer names the file";
    ASSERT_EQ(Decrypt(link), L"");
    EXPECT_EQ(ReadFileData(target), Text("named through a link"));
    EXPECT_EQ(DeleteArea(), L"");
}

}  // namespace
