// A child process encrypting, then one decrypting, a 64 MiB file is ended with
// TerminateProcess at points spread over its run (by the size its temporary
// file has reached). Each time the file must be the original or the complete
// result, the area's metadata must still load, and no temporary file may stay.
#include "Area.h"
#include "AreaFixture.h"
#include "AreaSettings.h"
#include "File.h"
#include "FileHeader.h"
#include "ReferencePaths.h"
#include "StreamCipher.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <cstring>
#include <optional>

namespace {

using reftest::TestFolder;

constexpr std::size_t kFileSize = 64u * 1024 * 1024;
constexpr int kPoints = 22;
constexpr UINT kKilledExitCode = 99;

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(bytes.data() + i, &state, 8);
    }
    return bytes;
}

enum class State { Plain, Encrypted };

// Compares what is written with the expected bytes, without keeping a copy.
class ComparingSink final : public reflib::ByteSink {
public:
    explicit ComparingSink(const std::vector<std::uint8_t>& expected) : m_expected(expected) {}
    void Write(std::span<const std::uint8_t> data) override {
        if (data.size() > m_expected.size() - m_offset ||
            std::memcmp(data.data(), m_expected.data() + m_offset, data.size()) != 0)
            m_same = false;
        m_offset += std::min(data.size(), m_expected.size() - m_offset);
    }
    bool Same() const { return m_same && m_offset == m_expected.size(); }

private:
    const std::vector<std::uint8_t>& m_expected;
    std::size_t m_offset = 0;
    bool m_same = true;
};

// Streams the file through the sink in pieces: reading 64 MiB into one fresh buffer is slow under Wine.
void CopyTo(const std::wstring& path, reflib::ByteSink& sink) {
    reflib::File file = reflib::File::OpenRead(path);
    std::vector<std::uint8_t> buffer(1 << 20);
    while (std::size_t count = file.Read(buffer)) sink.Write(std::span<const std::uint8_t>(buffer.data(), count));
}

class KillTest : public reftest::AreaFixture {
protected:
    KillTest() : m_original(Pattern(kFileSize)) { CreateDirectoryW(workFolder().c_str(), nullptr); }

    std::wstring workFolder() const { return FilePath(L"work"); }
    std::wstring target() const { return workFolder() + L"\\big.bin"; }

    UniqueKernelHandle StartHelper(const wchar_t* command) const {
        std::wstring line = L"\"" + std::wstring(referencepaths::kHelper) + L"\" " + command + L" \"" +
                            referencepaths::kDll + L"\" \"" + target() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                            &process))
            return nullptr;
        CloseHandle(process.hThread);
        return UniqueKernelHandle(process.hProcess);
    }

    // How far the child has written its result; nothing before its temporary file exists.
    std::optional<std::uint64_t> TemporarySize() const {
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW((workFolder() + L"\\~brk*.tmp").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return std::nullopt;
        FindClose(find);
        return (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    }

    // Runs the child and ends it once its output reaches the threshold; true when it was ended midway.
    bool RunAndKill(const wchar_t* command, std::uint64_t threshold) const {
        UniqueKernelHandle child = StartHelper(command);
        EXPECT_TRUE(child) << "cannot start the helper";
        if (!child) return false;
        ULONGLONG deadline = GetTickCount64() + 30000;
        while (WaitForSingleObject(child.get(), 0) == WAIT_TIMEOUT) {
            std::optional<std::uint64_t> written = TemporarySize();
            if (written && *written >= threshold) break;
            if (GetTickCount64() > deadline) {
                ADD_FAILURE() << "the helper made no progress";
                break;
            }
            Sleep(1);
        }
        bool ended = TerminateProcess(child.get(), kKilledExitCode) != FALSE;
        WaitForSingleObject(child.get(), 30000);
        DWORD code = 0;
        GetExitCodeProcess(child.get(), &code);
        EXPECT_TRUE(code == kKilledExitCode || code == 0) << "the helper failed with " << code;
        return ended && code == kKilledExitCode;
    }

    // The file must be the original or a complete encrypted file of it.
    State Check(int point) const {
        EXPECT_EQ(TestFolder::NamesIn(workFolder()), std::vector<std::wstring>{L"big.bin"})
            << "a temporary file stayed after point " << point;
        EXPECT_EQ(TestFolder::NamesIn(areaFolder()), std::vector<std::wstring>{L"area.brimlok"})
            << "a temporary metadata file stayed after point " << point;
        reflib::AreaMetadata metadata = reflib::Area(reflib::AreaSettings::FromEnvironment()).Load();
        ComparingSink asOriginal(m_original);
        CopyTo(target(), asOriginal);
        if (asOriginal.Same()) return State::Plain;
        reflib::File file = reflib::File::OpenRead(target());
        ComparingSink decrypted(m_original);
        reflib::StreamCipher cipher(metadata.key(), metadata.id());
        EXPECT_NO_THROW(cipher.Decrypt(file, decrypted)) << "neither the original nor complete at point " << point;
        EXPECT_TRUE(decrypted.Same()) << "decrypts to other bytes at point " << point;
        return State::Encrypted;
    }

    // Kills the child at kPoints points; returns how many landed before it finished.
    int KillRuns(const wchar_t* command, std::uint64_t outputSize, State start,
                 const std::vector<std::uint8_t>& startBytes) const {
        int killed = 0;
        State state = start;
        for (int point = 0; point < kPoints; ++point) {
            if (state != start) TestFolder::WriteAll(target(), startBytes);  // only when the run completed
            if (RunAndKill(command, outputSize * static_cast<std::uint64_t>(point) / kPoints)) ++killed;
            state = Check(point);
            if (testing::Test::HasFatalFailure()) break;
        }
        return killed;
    }

    std::vector<std::uint8_t> m_original;
};

TEST_F(KillTest, AnEndedRunLeavesTheOriginalOrTheCompleteResult) {
    ASSERT_EQ(CreateArea(), L"");
    TestFolder::WriteAll(target(), m_original);
    std::size_t chunks =
        (kFileSize + reflib::FileHeader::kDefaultChunkSize - 1) / reflib::FileHeader::kDefaultChunkSize;
    std::uint64_t encryptedSize = reflib::FileHeader::kSize + kFileSize + 16 * chunks;

    EXPECT_GE(KillRuns(L"encrypt", encryptedSize, State::Plain, m_original), 20) << "too few kills landed mid-run";

    if (TestFolder::ReadAll(target()) == m_original) {
        ASSERT_EQ(Encrypt(target()), L"");
    }
    std::vector<std::uint8_t> encrypted = TestFolder::ReadAll(target());
    EXPECT_GE(KillRuns(L"decrypt", kFileSize, State::Encrypted, encrypted), 20) << "too few kills landed mid-run";
}

}  // namespace
