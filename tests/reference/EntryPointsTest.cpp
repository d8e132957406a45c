// Brimlok.dll through its entry points, as the console calls them.
#include "AreaFixture.h"
#include "SystemText.h"

#include <windows.h>

#include <functional>
#include <optional>

namespace {

using reftest::AreaFixture;

// Copies the characters of a C string without its terminator.
std::vector<std::uint8_t> Text(const char* text) { return std::vector<std::uint8_t>(text, text + strlen(text)); }

// The system's own text for an error, as the library must quote it (first line).
bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

class AreaLifecycle : public AreaFixture {};

TEST_F(AreaLifecycle, IsCreatedOnceAndThenLeftUnchanged) {
    EXPECT_EQ(CreateArea(), L"");
    ASSERT_TRUE(FileExists(metadataPath()));
    std::vector<std::uint8_t> first = ReadFileData(metadataPath());
    EXPECT_EQ(CreateArea(), L"");
    EXPECT_EQ(ReadFileData(metadataPath()), first);
    // After the two calls the test folder must hold nothing but the area folder.
    EXPECT_EQ(m_folder.Names(), std::vector<std::wstring>{L"area"});
}

struct Damage {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// Each entry flips one bit at a fixed offset of the metadata file or shortens it, and its name
// only labels the case.
const Damage kDamages[] = {
    {"Magic", [](auto& bytes) { bytes[0] ^= 1; }},
    {"AreaId", [](auto& bytes) { bytes[14] ^= 1; }},
    {"SealedKey", [](auto& bytes) { bytes[60] ^= 1; }},
    {"Mac", [](auto& bytes) { bytes.back() ^= 1; }},
    {"Truncated", [](auto& bytes) { bytes.resize(bytes.size() / 2); }},
    {"Empty", [](auto& bytes) { bytes.clear(); }},
};

class DamagedMetadata : public AreaFixture, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedMetadata, IsReportedAndNeverOverwritten) {
    ASSERT_EQ(CreateArea(), L"");
    std::vector<std::uint8_t> bytes = ReadFileData(metadataPath());
    GetParam().apply(bytes);
    WriteFileData(metadataPath(), bytes);
    std::wstring file = FilePath(L"plain.txt");
    WriteFileData(file, Text("hello"));

    // The elements of a braced list are evaluated left to right, so the calls run as create, then
    // encrypt, then delete. Each must be refused with the damage phrase and must name the metadata
    // path.
    for (const std::wstring& text : {CreateArea(), Encrypt(file), DeleteArea()}) {
        EXPECT_TRUE(Contains(text, L"已损坏")) << testing::PrintToString(text);
        EXPECT_TRUE(Contains(text, metadataPath())) << testing::PrintToString(text);
    }
    // No call may rewrite the damaged metadata, and the refused encryption must leave the plain
    // file as it was written.
    EXPECT_EQ(ReadFileData(metadataPath()), bytes);
    EXPECT_EQ(ReadFileData(file), Text("hello"));
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedMetadata, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& testCase) { return testCase.param.name; });

// A refused request: how the state is set up, which call, what the text must say.
struct Refusal {
    const char* name;
    bool decrypt;
    std::function<std::wstring(const AreaFixture&)> prepare;  // returns the path to pass
    const wchar_t* says;
    // When this is set, the text must also quote the first line of the system's message for that
    // error code.
    std::optional<DWORD> systemError;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusalFixture : public AreaFixture, public testing::WithParamInterface<Refusal> {};

std::wstring PlainFile(const AreaFixture& fixture) {
    std::wstring path = fixture.FilePath(L"plain.txt");
    WriteFileData(path, Text("some plain text"));
    return path;
}

// EXPECT is used rather than ASSERT because the helper returns a value; a failed encryption is
// reported and the path is still returned.
std::wstring EncryptedFile(const AreaFixture& fixture) {
    std::wstring path = PlainFile(fixture);
    EXPECT_EQ(fixture.Encrypt(path), L"");
    return path;
}

const Refusal kRefusals[] = {
    {"EncryptEmptyPath", false, [](auto&) { return std::wstring(); }, L"没有给出文件路径", ERROR_INVALID_NAME},
    {"EncryptMissingFile", false, [](auto& f) { return f.FilePath(L"missing.txt"); }, L"找不到", ERROR_FILE_NOT_FOUND},
    {"DecryptMissingFile", true, [](auto& f) { return f.FilePath(L"missing.txt"); }, L"找不到", ERROR_FILE_NOT_FOUND},
    {"EncryptFolder", false, [](auto& f) { return f.FilePath(L"area"); }, L"是文件夹", ERROR_DIRECTORY},
    {"EncryptTwice", false, EncryptedFile, L"已经加密", std::nullopt},
    {"DecryptPlainFile", true, PlainFile, L"没有加密", std::nullopt},
    {"DecryptDamagedFile", true,
     [](auto& f) {
         std::wstring path = EncryptedFile(f);
         std::vector<std::uint8_t> bytes = ReadFileData(path);
         // Flipping one bit of the last byte keeps the file length unchanged.
         bytes.back() ^= 1;
         WriteFileData(path, bytes);
         return path;
     },
     L"已损坏或被篡改", ERROR_INVALID_DATA},
    {"DecryptTruncatedFile", true,
     [](auto& f) {
         std::wstring path = EncryptedFile(f);
         std::vector<std::uint8_t> bytes = ReadFileData(path);
         // Only the first 60 bytes of the encrypted file are kept.
         bytes.resize(60);
         WriteFileData(path, bytes);
         return path;
     },
     L"不完整", ERROR_HANDLE_EOF},
    {"DecryptOtherAreasFile", true,
     [](auto& f) {
         // The fixture is switched to a second area, which is created and used to encrypt the
         // file. It is then switched back, so the decryption runs against the first area.
         f.UseAreaFolder(f.FilePath(L"other-area"));
         EXPECT_EQ(f.CreateArea(), L"");
         std::wstring path = EncryptedFile(f);
         f.UseAreaFolder(f.FilePath(L"area"));
         return path;
     },
     L"另一个加密区", std::nullopt},
    {"EncryptWithoutArea", false,
     [](auto& f) {
         std::wstring path = PlainFile(f);
         // The plain file is written first, and then the fixture is pointed at a folder where no
         // area was created.
         f.UseAreaFolder(f.FilePath(L"none"));
         return path;
     },
     L"尚未创建", ERROR_PATH_NOT_FOUND},
};

TEST_P(RefusalFixture, SaysWhyNamesThePathAndLeavesTheFile) {
    // The area is created before prepare, so every case starts with an existing area unless
    // prepare switches away from it.
    ASSERT_EQ(CreateArea(), L"");
    std::wstring path = GetParam().prepare(*this);
    std::optional<std::vector<std::uint8_t>> before;
    // Only an existing file is captured, not a missing path or a folder, so the final comparison
    // is skipped for those cases.
    if (!path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
        !(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
        before = ReadFileData(path);

    std::wstring text = GetParam().decrypt ? Decrypt(path) : Encrypt(path);
    EXPECT_TRUE(Contains(text, GetParam().says)) << testing::PrintToString(text);
    EXPECT_TRUE(Contains(text, path)) << "the path is not named";
    if (GetParam().systemError) {
        EXPECT_TRUE(Contains(text, SystemTextFirstLine(*GetParam().systemError)))
            << "no system message in " << testing::PrintToString(text);
    }
    // The refusal must not have touched the file's bytes.
    if (before) {
        EXPECT_EQ(ReadFileData(path), *before);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RefusalFixture, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& testCase) { return testCase.param.name; });

class AreaDeletion : public AreaFixture {};

TEST_F(AreaDeletion, IsRefusedWhileFilesAreEncryptedThenRemovesEverything) {
    ASSERT_EQ(CreateArea(), L"");
    std::wstring first = FilePath(L"first.txt"), second = FilePath(L"second.txt");
    WriteFileData(first, Text("one"));
    WriteFileData(second, Text("two"));
    ASSERT_EQ(Encrypt(first), L"");
    ASSERT_EQ(Encrypt(second), L"");
    // Creating the visitor folder here lets the final delete show that it removes that folder as
    // well.
    REFERENCE_ENTRY_POINT(m_dll, Brimlok_CreateVisitJunctionDirectory)();

    std::wstring refused = DeleteArea();
    // Two files are still encrypted, so the text must give that count and name one of them.
    EXPECT_TRUE(Contains(refused, L"2 个文件")) << testing::PrintToString(refused);
    EXPECT_TRUE(Contains(refused, first)) << testing::PrintToString(refused);
    EXPECT_TRUE(FileExists(metadataPath()));

    ASSERT_EQ(Decrypt(first), L"");
    // After one decryption the count drops to one.
    EXPECT_TRUE(Contains(DeleteArea(), L"1 个文件"));
    ASSERT_EQ(Decrypt(second), L"");
    EXPECT_EQ(ReadFileData(second), Text("two"));

    // With no encrypted file left the delete succeeds, and both the area folder and the visitor
    // folder go away.
    EXPECT_EQ(DeleteArea(), L"");
    EXPECT_FALSE(FileExists(areaFolder()));
    EXPECT_FALSE(FileExists(L"C:\\TessavoWorkDir_Visit")) << "the empty visitor folder stays";
    EXPECT_TRUE(Contains(DeleteArea(), L"尚未创建")) << "a second delete must say there is no area";
}

TEST_F(AreaDeletion, LeavesAnAreaFolderHoldingForeignFiles) {
    ASSERT_EQ(CreateArea(), L"");
    // A file the library did not create sits in the area folder, so the delete must refuse, name
    // it and keep the metadata.
    WriteFileData(areaFolder() + L"\\notes.txt", Text("mine"));
    std::wstring text = DeleteArea();
    EXPECT_TRUE(Contains(text, L"notes.txt")) << testing::PrintToString(text);
    EXPECT_TRUE(FileExists(metadataPath()));
}

// A listed file that cannot be read now may still need the key: it counts as encrypted.
TEST_F(AreaDeletion, CountsAListedFileItCannotRead) {
    ASSERT_EQ(CreateArea(), L"");
    std::wstring file = FilePath(L"unreadable.txt");
    WriteFileData(file, Text("held"));
    ASSERT_EQ(Encrypt(file), L"");
    // Share mode 0 holds the file exclusively, so the library cannot open it during the delete;
    // the handle is closed only after DeleteArea returns.
    HANDLE holder = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::wstring refused = DeleteArea();
    CloseHandle(holder);
    EXPECT_TRUE(Contains(refused, L"仍有 1 个文件")) << testing::PrintToString(refused);
    EXPECT_TRUE(Contains(refused, file)) << testing::PrintToString(refused);
    EXPECT_TRUE(FileExists(metadataPath()));
    // Once the file is released it still decrypts to its text, which is what the refusal kept
    // possible.
    ASSERT_EQ(Decrypt(file), L"");
    EXPECT_EQ(ReadFileData(file), Text("held"));
}

TEST_F(AreaDeletion, ForgetsFilesDecryptedOrRemovedSinceTheyWereListed) {
    ASSERT_EQ(CreateArea(), L"");
    std::wstring file = FilePath(L"gone.txt");
    WriteFileData(file, Text("gone"));
    ASSERT_EQ(Encrypt(file), L"");
    // The listed file is removed outside the library, so nothing remains to be decrypted and the
    // delete must succeed.
    DeleteFileW(file.c_str());
    EXPECT_EQ(DeleteArea(), L"");
}

class VisitorFolder : public AreaFixture {};

TEST_F(VisitorFolder, ExistsWhenTheCallReturns) {
    // Removing the folder first makes the next call create it; the result is ignored for the case
    // where the folder is missing.
    RemoveDirectoryW(L"C:\\TessavoWorkDir_Visit");
    REFERENCE_ENTRY_POINT(m_dll, Brimlok_CreateVisitJunctionDirectory)();
    EXPECT_TRUE(GetFileAttributesW(L"C:\\TessavoWorkDir_Visit") & FILE_ATTRIBUTE_DIRECTORY);
    // A second call on a folder that already exists must keep the folder.
    REFERENCE_ENTRY_POINT(m_dll, Brimlok_CreateVisitJunctionDirectory)();
    EXPECT_TRUE(FileExists(L"C:\\TessavoWorkDir_Visit"));
    RemoveDirectoryW(L"C:\\TessavoWorkDir_Visit");
}

class AreaLink : public AreaFixture {};

TEST_F(AreaLink, PointsAtTheAreaOrSaysPlainlyWhyNot) {
    // Before any area exists, the link is refused.
    EXPECT_TRUE(Contains(CreateLink(), L"尚未创建")) << "a link needs an area";
    ASSERT_EQ(CreateArea(), L"");
    std::wstring text = CreateLink();
    // Empty text means the link was made, so the path must be a reparse point and a repeated call
    // must be accepted.
    if (text.empty()) {
        EXPECT_TRUE(GetFileAttributesW(linkPath().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
        EXPECT_EQ(CreateLink(), L"") << "an existing link to the area is fine";
    } else {
        // Wine refuses junctions (ERROR_NOT_SUPPORTED): the text must say so and leave nothing behind.
        EXPECT_TRUE(Contains(text, L"不支持目录联接")) << testing::PrintToString(text);
        EXPECT_TRUE(Contains(text, linkPath()));
        EXPECT_TRUE(Contains(text, SystemTextFirstLine(ERROR_NOT_SUPPORTED)));
        EXPECT_FALSE(FileExists(linkPath()));
    }
}

TEST_F(AreaLink, RefusesALinkPathTakenByAFolder) {
    ASSERT_EQ(CreateArea(), L"");
    // A real folder already at the link path must cause a refusal and be left in place.
    CreateDirectoryW(linkPath().c_str(), nullptr);
    EXPECT_TRUE(Contains(CreateLink(), L"已被占用"));
    EXPECT_TRUE(FileExists(linkPath()));
}

// Buffers with guard cells past the capacity: nothing may be written there.
class Capacity : public AreaFixture, public testing::WithParamInterface<std::int32_t> {};

TEST_P(Capacity, ErrorTextIsCutAndTerminatedWithinIt) {
    const std::int32_t capacity = GetParam();
    // Guard cells fill the buffer past the capacity, plus 16 extra, so any write beyond it shows
    // up.
    constexpr wchar_t kGuard = 0xCCCC;
    std::wstring missing = FilePath(L"missing-file-with-a-long-name.txt");
    // The fixture's own call gives the full text, and requiring over 40 characters makes
    // capacities 1, 2 and 17 cut it.
    std::wstring full = Encrypt(missing);
    ASSERT_GT(full.size(), 40u);

    std::vector<wchar_t> buffer(static_cast<std::size_t>(capacity) + 16, kGuard);
    REFERENCE_ENTRY_POINT(m_dll, Brimlok_EncFile)(missing.c_str(), buffer.data(), capacity);
    for (std::size_t i = static_cast<std::size_t>(capacity); i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], kGuard) << "written past the capacity at " << i;
    // With capacity 0 nothing may be written, not even a terminator, so only the guard check
    // applies.
    if (capacity == 0) return;
    std::size_t length = wcsnlen(buffer.data(), static_cast<std::size_t>(capacity));
    ASSERT_LT(length, static_cast<std::size_t>(capacity)) << "not terminated within the capacity";
    EXPECT_EQ(std::wstring(buffer.data(), length), full.substr(0, length));
    // One cell is kept for the terminator, so capacity 17 gives the first 16 characters and
    // capacity 1 gives an empty string.
    EXPECT_EQ(length, std::min<std::size_t>(full.size(), static_cast<std::size_t>(capacity) - 1));
}

TEST_P(Capacity, RootPathListIsCutToWholeLinesAndTerminatedWithinIt) {
    ASSERT_EQ(CreateArea(), L"");
    const std::string full = RootPaths();
    // Around the list's own length as well as the table's sizes.
    for (std::int32_t capacity :
         {GetParam(), static_cast<std::int32_t>(full.size()), static_cast<std::int32_t>(full.size()) + 1}) {
        constexpr char kGuard = '\x5A';
        std::vector<char> buffer(static_cast<std::size_t>(capacity) + 16, kGuard);
        REFERENCE_ENTRY_POINT(m_dll, Brimlok_GetRootPathList)(buffer.data(), capacity);
        for (std::size_t i = static_cast<std::size_t>(capacity); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], kGuard) << "written past capacity " << capacity << " at " << i;
        if (capacity == 0) continue;
        std::size_t length = strnlen(buffer.data(), static_cast<std::size_t>(capacity));
        ASSERT_LT(length, static_cast<std::size_t>(capacity)) << "not terminated within capacity " << capacity;
        std::string got(buffer.data(), length);
        // The list comes whole or not at all: for a list of 30 characters, capacity 30 gives an
        // empty string and capacity 31 gives the whole list.
        EXPECT_EQ(got, static_cast<std::size_t>(capacity) > full.size() ? full : std::string())
            << "capacity " << capacity;
    }
}

// The sizes are zero, two tiny ones, 17, and the library's own error text capacity.
INSTANTIATE_TEST_SUITE_P(Sizes, Capacity, testing::Values(0, 1, 2, 17, brimlok::kErrorTextCapacity));

// A folder name with a character outside ASCII that the ANSI code page holds.
std::optional<std::wstring> AnsiOnlyName() {
    for (const wchar_t* candidate : {L"\u00e9", L"\u4e2d", L"\u0436", L"\u03b1"}) {
        BOOL lossy = FALSE;
        char converted[8] = {};
        // With WC_NO_BEST_FIT_CHARS the lossy flag reports a character that would only be
        // approximated, and such a character is rejected; the first candidate the code page holds
        // as a byte of 0x80 or above is used.
        int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, candidate, 1, converted, 8, nullptr, &lossy);
        if (length > 0 && !lossy && static_cast<unsigned char>(converted[0]) >= 0x80)
            return std::wstring(L"area-") + candidate;
    }
    return std::nullopt;
}

std::string ToAnsi(const std::wstring& text) {
    // Four bytes per wide character is the room given; a failed conversion returns length 0, which
    // leaves an empty string.
    std::string converted(text.size() * 4, '\0');
    int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), converted.data(),
                                     static_cast<int>(converted.size()), nullptr, nullptr);
    converted.resize(static_cast<std::size_t>(length));
    return converted;
}

class RootPathList : public AreaFixture {};

TEST_F(RootPathList, NamesTheAreaInTheAnsiCodePage) {
    // Before any area exists, the list is empty.
    EXPECT_EQ(RootPaths(), "") << "no area, no roots";
    std::optional<std::wstring> name = AnsiOnlyName();
    ASSERT_TRUE(name) << "no non-ASCII character in code page " << GetACP();
    std::wstring folder = FilePath(*name);
    UseAreaFolder(folder);
    ASSERT_EQ(CreateArea(), L"");
    std::wstring link = CreateLink();
    std::string expected = ToAnsi(folder);
    // The link line is expected only when the link could be made, and lines are separated by CR
    // LF.
    if (link.empty()) expected += "\r\n" + ToAnsi(linkPath());
    EXPECT_EQ(RootPaths(), expected);
}

}  // namespace
