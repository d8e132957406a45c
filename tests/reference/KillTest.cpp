// A child process encrypting, then one decrypting, a file is ended with
// TerminateProcess at each phase of the rewrite, as it is seen from outside:
// while the temporary file is written, once it is complete (the flush), once it
// carries the original's times (the mark cleared, the rename next), once the
// result has replaced the file, and once the metadata changes (the index save).
// After every kill the file must be the original or the complete result, the
// index must list it whenever it is encrypted, and after the next call on that
// folder no temporary file may remain.
#include "Area.h"
#include "AreaFixture.h"
#include "AreaSettings.h"
#include "File.h"
#include "FileHeader.h"
#include "HelperProcess.h"
#include "ReferencePaths.h"
#include "StreamCipher.h"
#include "TestPattern.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <cstring>
#include <functional>
#include <optional>

namespace {

using reftest::HelperProcess;
using reftest::Pattern;

constexpr std::size_t kFileSize = 8u * 1024 * 1024;
constexpr int kRepeats = 2;
constexpr UINT kKilledExitCode = 99;
constexpr ULONGLONG kRunDeadline = 30000;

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

// Streams the file through the sink in pieces: reading a large file into one fresh buffer is slow under Wine.
void CopyTo(const std::wstring& path, reflib::ByteSink& sink) {
    reflib::File file = reflib::File::OpenRead(path);
    std::vector<std::uint8_t> buffer(1 << 20);
    while (std::size_t count = file.Read(buffer)) sink.Write(std::span<const std::uint8_t>(buffer.data(), count));
}

struct Seen {
    std::optional<WIN32_FIND_DATAW> temporary;  // the rewrite's temporary file beside the target
    std::uint64_t targetSize = 0;
    FILETIME targetWrite{};
    FILETIME metadataWrite{};
    bool metadataTemporary = false;
};

// What the phase is recognised by, from the start of the run (the target's write time, the metadata's) and now.
struct Phase {
    const char* name;
    std::function<bool(const Seen& start, const Seen& now, std::uint64_t resultSize)> reached;
};

std::uint64_t SizeOf(const WIN32_FIND_DATAW& found) {
    return (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
}

bool MetadataChanged(const Seen& start, const Seen& now) {
    return now.metadataTemporary || CompareFileTime(&start.metadataWrite, &now.metadataWrite) != 0;
}

const Phase kPhases[] = {
    {"writing", [](auto&, auto& now, auto size) { return now.temporary && SizeOf(*now.temporary) >= size / 2; }},
    {"flushing", [](auto&, auto& now, auto size) { return now.temporary && SizeOf(*now.temporary) >= size; }},
    {"stamped",
     [](auto& start, auto& now, auto) {
         return now.temporary && CompareFileTime(&now.temporary->ftLastWriteTime, &start.targetWrite) == 0;
     }},
    {"renamed", [](auto&, auto& now, auto size) { return !now.temporary && now.targetSize == size; }},
    {"index save", [](auto& start, auto& now, auto) { return MetadataChanged(start, now); }},
};

class KillTest : public reftest::AreaFixture {
protected:
    KillTest() : m_original(Pattern(kFileSize)) { CreateDirectoryW(workFolder().c_str(), nullptr); }

    std::wstring workFolder() const { return FilePath(L"work"); }
    std::wstring target() const { return workFolder() + L"\\big.bin"; }
    std::wstring probe() const { return workFolder() + L"\\probe.txt"; }

    Seen Look() const {
        Seen seen;
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW((workFolder() + L"\\~brk*.tmp").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            seen.temporary = found;
            FindClose(find);
        }
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (GetFileAttributesExW(target().c_str(), GetFileExInfoStandard, &data)) {
            seen.targetSize = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
            seen.targetWrite = data.ftLastWriteTime;
        }
        if (GetFileAttributesExW(metadataPath().c_str(), GetFileExInfoStandard, &data))
            seen.metadataWrite = data.ftLastWriteTime;
        find = FindFirstFileW((areaFolder() + L"\\~brk*.tmp").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            seen.metadataTemporary = true;
            FindClose(find);
        }
        return seen;
    }

    // Runs the child and ends it once the phase is seen; true when it was ended before it finished.
    bool RunAndKill(const wchar_t* command, const Phase& phase, std::uint64_t resultSize) const {
        Seen start = Look();
        UniqueKernelHandle child =
            HelperProcess::Start(std::wstring(command) + L" " + HelperProcess::Quoted(referencepaths::kDll) + L" " +
                                 HelperProcess::Quoted(target()));
        EXPECT_TRUE(child) << "cannot start the helper";
        if (!child) return false;
        ULONGLONG deadline = GetTickCount64() + kRunDeadline;
        // Polled without pauses: the phases after the write last only milliseconds.
        while (WaitForSingleObject(child.get(), 0) == WAIT_TIMEOUT) {
            if (phase.reached(start, Look(), resultSize)) break;
            if (GetTickCount64() > deadline) {
                ADD_FAILURE() << "the helper made no progress";
                break;
            }
        }
        bool ended = TerminateProcess(child.get(), kKilledExitCode) != FALSE;
        WaitForSingleObject(child.get(), kRunDeadline);
        DWORD code = 0;
        GetExitCodeProcess(child.get(), &code);
        EXPECT_TRUE(code == kKilledExitCode || code == 0) << "the helper failed with " << code;
        return ended && code == kKilledExitCode;
    }

    // The next call on the folder: it must succeed and take away what the killed run left.
    void NextCall() const {
        WriteFileData(probe(), {'p', 'r', 'o', 'b', 'e'});
        EXPECT_EQ(Encrypt(probe()), L"");
        EXPECT_EQ(Decrypt(probe()), L"");
        DeleteFileW(probe().c_str());
    }

    // The file must be the original or a complete encrypted file of it, and listed when encrypted.
    State Check(const std::string& where) const {
        NextCall();
        EXPECT_EQ(TempFolder::NamesIn(workFolder()), std::vector<std::wstring>{L"big.bin"})
            << "a temporary file stayed after " << where;
        for (const std::wstring& name : TempFolder::NamesIn(areaFolder()))
            EXPECT_TRUE(name == L"area.brimlok" || name == L"area.key" || name == L"area.lock")
                << "a temporary file stayed in the area after " << where;
        reflib::AreaMetadata metadata = reflib::Area(reflib::AreaSettings::FromEnvironment()).Load();
        ComparingSink asOriginal(m_original);
        CopyTo(target(), asOriginal);
        if (asOriginal.Same()) return State::Plain;
        EXPECT_TRUE(metadata.Lists(target())) << "encrypted but not listed after " << where;
        reflib::File file = reflib::File::OpenRead(target());
        ComparingSink decrypted(m_original);
        reflib::StreamCipher cipher(metadata.key(), metadata.id());
        EXPECT_NO_THROW(cipher.Decrypt(file, decrypted)) << "neither the original nor complete after " << where;
        EXPECT_TRUE(decrypted.Same()) << "decrypts to other bytes after " << where;
        return State::Encrypted;
    }

    // Back to the state a run starts from, through the library (so the index stays true).
    void Restore(State wanted) const {
        if (wanted == State::Plain) {
            ASSERT_EQ(Decrypt(target()), L"");
        } else {
            ASSERT_EQ(Encrypt(target()), L"");
        }
    }

    // Kills the child at every phase, kRepeats times each; returns how many landed before it finished.
    int KillRuns(const wchar_t* command, std::uint64_t resultSize, State start) const {
        int killed = 0;
        for (const Phase& phase : kPhases)
            for (int repeat = 0; repeat < kRepeats; ++repeat) {
                if (RunAndKill(command, phase, resultSize)) ++killed;
                std::string where = std::string(phase.name) + " (" + testing::PrintToString(command) + ")";
                if (Check(where) != start) Restore(start);
                if (testing::Test::HasFailure()) return killed;
            }
        return killed;
    }

    std::vector<std::uint8_t> m_original;
};

TEST_F(KillTest, AnEndedRunLeavesTheOriginalOrTheCompleteResultAndTheIndexTrue) {
    ASSERT_EQ(CreateArea(), L"");
    WriteFileData(target(), m_original);
    std::size_t chunks =
        (kFileSize + reflib::FileHeader::kDefaultChunkSize - 1) / reflib::FileHeader::kDefaultChunkSize;
    std::uint64_t encryptedSize = reflib::FileHeader::kSize + kFileSize + 16 * chunks;
    const int runs = kRepeats * static_cast<int>(std::size(kPhases));

    EXPECT_GE(KillRuns(L"encrypt", encryptedSize, State::Plain), runs / 2) << "too few kills landed mid-run";
    if (HasFailure()) return;
    Restore(State::Encrypted);
    EXPECT_GE(KillRuns(L"decrypt", kFileSize, State::Encrypted), runs / 2) << "too few kills landed mid-run";
}

}  // namespace
