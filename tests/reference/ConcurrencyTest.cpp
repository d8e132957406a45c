// Two processes encrypt many files of one area at once: the area's lock lets
// every call through in turn, and no change of the index is lost to the other's.
#include "Area.h"
#include "AreaFixture.h"
#include "AreaSettings.h"
#include "FileCipher.h"
#include "HelperProcess.h"
#include "ReferencePaths.h"

#include <windows.h>

namespace {

using reftest::HelperProcess;

// Thirty files per process, sixty in all, so the two helpers' calls overlap many times.
constexpr int kFilesEach = 30;
// Milliseconds for WaitForSingleObject, which gives each helper fifty seconds.
constexpr unsigned kDeadline = 50000;

class Concurrency : public reftest::AreaFixture {};

TEST_F(Concurrency, TwoProcessesEncryptingManyFilesHaveEveryFileEncryptedAndListed) {
    // The fixture's calls return the library's text for a refusal, and empty text on success.
    ASSERT_EQ(CreateArea(), L"");
    std::wstring folder = FilePath(L"files");
    CreateDirectoryW(folder.c_str(), nullptr);
    const wchar_t* names[] = {L"first-", L"second-"};
    // Each file holds 4096 + i bytes of 'x', so the files of one prefix differ in size.
    for (const wchar_t* name : names)
        for (int i = 0; i < kFilesEach; ++i)
            WriteFileData(folder + L"\\" + name + std::to_wstring(i) + L".txt",
                          std::vector<std::uint8_t>(4096 + static_cast<std::size_t>(i), 'x'));

    std::vector<UniqueKernelHandle> children;
    // Each helper is given the library path, the folder, its own name prefix and the file count.
    for (const wchar_t* name : names)
        children.push_back(HelperProcess::Start(L"encrypt-many " + HelperProcess::Quoted(referencepaths::kDll) + L" " +
                                                HelperProcess::Quoted(folder) + L" " + name + L" " +
                                                std::to_wstring(kFilesEach)));
    for (UniqueKernelHandle& child : children) {
        ASSERT_TRUE(child) << "cannot start the helper";
        ASSERT_EQ(WaitForSingleObject(child.get(), kDeadline), WAIT_OBJECT_0) << "the helper did not finish";
        DWORD refused = 0;
        // A nonzero exit code is how the helper reports refused calls.
        GetExitCodeProcess(child.get(), &refused);
        EXPECT_EQ(refused, 0u) << "calls were refused (their texts are on the helper's stderr)";
    }

    reflib::AreaMetadata metadata = reflib::Area(reflib::AreaSettings::FromEnvironment()).Load();
    int encrypted = 0, listed = 0;
    for (const wchar_t* name : names)
        for (int i = 0; i < kFilesEach; ++i) {
            std::wstring path = folder + L"\\" + name + std::to_wstring(i) + L".txt";
            // A file counts only if it carries this area's id, not merely some area's.
            std::optional<reflib::AreaId> owner = reflib::FileCipher::EncryptedAreaOf(path);
            encrypted += owner && *owner == metadata.id();
            listed += metadata.Lists(path);
        }
    EXPECT_EQ(encrypted, 2 * kFilesEach);
    EXPECT_EQ(listed, 2 * kFilesEach);
    // There must be exactly sixty entries, and since every file is listed, none can have been lost
    // or listed twice.
    EXPECT_EQ(metadata.index().size(), static_cast<std::size_t>(2 * kFilesEach));
}

}  // namespace
