// The drop helper: a hidden window the stand-in makes on the first call,
// which posts a real WM_DROPFILES for a test and counts the blocks not yet freed.
#include "StandInLibrary.h"
#include "common/ProcessWindows.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The helpers of this process, as a test in another process would find the console's.
std::vector<HWND> HelperWindows() {
    // Keeps only this process's top-level windows whose class name is the helper class.
    std::vector<HWND> found = TopLevelWindows(GetCurrentProcessId());
    std::erase_if(found, [](HWND window) {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        return wcscmp(name, standin::kHelperClass) != 0;
    });
    return found;
}

std::wstring NameList(const std::vector<std::wstring>& names) {
    std::wstring list;
    // Each name and its terminator, then one more zero ending the list: {"a", "b"} gives
    // "a\0b\0\0".
    for (const std::wstring& name : names) list.append(name).push_back(L'\0');
    list.push_back(L'\0');
    return list;
}

LRESULT SendDrop(HWND helper, HWND target, const void* data, DWORD bytes) {
    // The target window travels in dwData and the name list in lpData; the tests expect TRUE when
    // the helper posts the drop and FALSE when it refuses.
    COPYDATASTRUCT copy{reinterpret_cast<ULONG_PTR>(target), bytes, const_cast<void*>(data)};
    return SendMessageW(helper, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
}

// The drop posted to the target, waited for with a deadline; null if none came.
HDROP WaitForDrop(HWND target, DWORD timeoutMs) {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    MSG message{};
    // Only WM_DROPFILES for this target is removed; with a timeout of 0 the queue is checked once
    // and null is returned.
    while (!PeekMessageW(&message, target, WM_DROPFILES, WM_DROPFILES, PM_REMOVE)) {
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) return nullptr;
        // With no handles this just waits until a posted message arrives or the time left runs
        // out, then the loop checks again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_POSTMESSAGE);
    }
    // The HDROP arrives in wParam; whoever receives it must free it with DragFinish.
    return reinterpret_cast<HDROP>(message.wParam);
}

std::vector<std::wstring> DroppedNames(HDROP drop) {
    // Index 0xFFFFFFFF asks for the number of files instead of a name.
    std::vector<std::wstring> names(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0));
    for (UINT index = 0; index < names.size(); ++index) {
        // The length excludes the terminator, so one unit is added for it; the copying call then
        // returns the units copied, trimming the string back to the name.
        names[index].resize(DragQueryFileW(drop, index, nullptr, 0) + 1);
        names[index].resize(DragQueryFileW(drop, index, names[index].data(), static_cast<UINT>(names[index].size())));
    }
    return names;
}

class StandInDropTest : public testing::Test {
protected:
    void SetUp() override {
        library.emplace(folder, std::nullopt);
        // The first entry-point call creates the helper, so it must come before the helper is
        // looked for.
        STAND_IN_ENTRY(*library, Brimlok_CreateSafeBox)(errorText, brimlok::kErrorTextCapacity);
        std::vector<HWND> helpers = HelperWindows();
        ASSERT_EQ(helpers.size(), 1u);
        helper = helpers.front();
        // A message-only STATIC window: never shown, yet it can receive the posted WM_DROPFILES.
        target.reset(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
        ASSERT_TRUE(target);
    }

    // Asks the helper how many of the drop blocks it created are not yet freed.
    LRESULT HeldDrops() const { return SendMessageW(helper, standin::kCountHeldDrops, 0, 0); }

    TempFolder folder;
    // Constructed in SetUp, after folder; members are destroyed in reverse order, so the library
    // unloads before the folder is removed.
    std::optional<StandInLibrary> library;
    wchar_t errorText[brimlok::kErrorTextCapacity] = {};
    HWND helper = nullptr;
    UniqueWindow target;
};

TEST(StandInDropHelper, ExistsFromTheFirstCallUntilTheLibraryIsUnloaded) {
    TempFolder folder;
    {
        StandInLibrary library(folder, std::nullopt);
        // No helper before the first call, one after it, still one after a call to another entry
        // point, and none once the library is unloaded.
        EXPECT_TRUE(HelperWindows().empty());
        wchar_t errorText[16] = {};
        STAND_IN_ENTRY(library, Brimlok_DeleteSafebox)(errorText, 16);
        EXPECT_EQ(HelperWindows().size(), 1u);
        STAND_IN_ENTRY(library, Brimlok_CreateSafeBox)(errorText, 16);
        EXPECT_EQ(HelperWindows().size(), 1u);
    }
    EXPECT_TRUE(HelperWindows().empty());
}

TEST_F(StandInDropTest, PostsARealDropThatIsCountedUntilFinished) {
    const std::vector<std::wstring> names{L"C:\\first.txt", L"Z:\\目录\\second file.txt"};
    std::wstring list = NameList(names);
    ASSERT_EQ(SendDrop(helper, target.get(), list.data(), static_cast<DWORD>(list.size() * sizeof(wchar_t))), TRUE);
    HDROP drop = WaitForDrop(target.get(), 5000);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(DroppedNames(drop), names);
    // The block stays counted while the receiver holds it, and drops out of the count once
    // DragFinish frees it.
    EXPECT_EQ(HeldDrops(), 1);
    DragFinish(drop);
    EXPECT_EQ(HeldDrops(), 0);
}

TEST_F(StandInDropTest, CountsEachDropUntilItsOwnFinish) {
    std::wstring list = NameList({L"C:\\one.txt"});
    auto bytes = static_cast<DWORD>(list.size() * sizeof(wchar_t));
    ASSERT_EQ(SendDrop(helper, target.get(), list.data(), bytes), TRUE);
    ASSERT_EQ(SendDrop(helper, target.get(), list.data(), bytes), TRUE);
    HDROP first = WaitForDrop(target.get(), 5000);
    // Both posts are queued before either is collected, so two blocks are held at once.
    HDROP second = WaitForDrop(target.get(), 5000);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(HeldDrops(), 2);
    DragFinish(first);
    // A new block may get the freed handle back: it must not count as the old drop.
    UniqueGlobal reuse(GlobalAlloc(GHND, 64));
    EXPECT_EQ(HeldDrops(), 1);
    DragFinish(second);
    EXPECT_EQ(HeldDrops(), 0);
}

TEST_F(StandInDropTest, RefusesWhatIsNotANameListForAWindow) {
    const std::wstring good = NameList({L"C:\\a.txt"});
    // Each case below must be refused, post nothing, and leave the held count at zero.
    const std::wstring onlyEnd(1, L'\0');
    const std::wstring unterminated = L"C:\\a.txt";
    const std::wstring noListEnd(L"C:\\a.txt\0", 9);
    const struct {
        const char* name;
        HWND window;
        const void* data;
        DWORD bytes;
    } cases[] = {
        {"no names", target.get(), onlyEnd.data(), sizeof(wchar_t)},
        {"no data", target.get(), nullptr, 0},
        {"name without terminator", target.get(), unterminated.data(), 8 * sizeof(wchar_t)},
        {"list without its extra zero", target.get(), noListEnd.data(), 9 * sizeof(wchar_t)},
        {"odd byte count", target.get(), good.data(), static_cast<DWORD>(good.size() * sizeof(wchar_t) - 1)},
        {"no window", nullptr, good.data(), static_cast<DWORD>(good.size() * sizeof(wchar_t))},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(SendDrop(helper, testCase.window, testCase.data, testCase.bytes), FALSE);
        // A timeout of 0 checks the queue once without waiting.
        EXPECT_EQ(WaitForDrop(target.get(), 0), nullptr);
        EXPECT_EQ(HeldDrops(), 0);
    }
}

}  // namespace
