#include "DropHelper.h"

#include <shlobj.h>

#include <cstring>
#include <optional>

namespace {

// Follows the file list in every block the helper makes. A freed handle is
// handed out again by the next GlobalAlloc, so a live handle alone does not
// prove the block is still ours: its size and this trailer must match too.
struct Trailer {
    char tag[8];
    std::uint64_t serial;
};
constexpr char kTag[8] = {'B', 'r', 'i', 'm', 'S', 't', 'I', 'n'};

// The names of a zero-terminated list ended by an extra zero; nothing if the
// data is not such a list or names no file.
std::optional<std::vector<std::wstring>> ParseNames(const COPYDATASTRUCT& data) {
    if (data.lpData == nullptr || data.cbData % sizeof(wchar_t) != 0) return std::nullopt;
    std::wstring list(data.cbData / sizeof(wchar_t), L'\0');
    std::memcpy(list.data(), data.lpData, data.cbData);
    std::vector<std::wstring> names;
    std::size_t start = 0;
    while (true) {
        std::size_t end = list.find(L'\0', start);
        if (end == std::wstring::npos) return std::nullopt;
        if (end == start) break;
        names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    if (names.empty()) return std::nullopt;
    return names;
}

// The block the shell would post: DROPFILES, the wide names, an extra zero.
UniqueGlobal MakeDropBlock(const std::vector<std::wstring>& names, const Trailer& trailer, SIZE_T& size) {
    std::wstring list;
    for (const std::wstring& name : names) list.append(name).push_back(L'\0');
    list.push_back(L'\0');
    SIZE_T listBytes = list.size() * sizeof(wchar_t);
    size = sizeof(DROPFILES) + listBytes + sizeof(Trailer);
    UniqueGlobal block(GlobalAlloc(GHND, size));
    if (!block) return block;
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block.get()));
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + sizeof header, list.data(), listBytes);
    std::memcpy(bytes + sizeof header + listBytes, &trailer, sizeof trailer);
    GlobalUnlock(block.get());
    return block;
}

}  // namespace

DropHelper::DropHelper(HINSTANCE module) : m_module(module) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DropHelper::WindowProcedure;
    windowClass.hInstance = m_module;
    windowClass.lpszClassName = standin::kHelperClass;
    m_class = RegisterClassExW(&windowClass);
    // A hidden top-level window, not a message-only one: a test finds it among
    // the console process's own windows, which no other process's windows can disturb.
    m_window.reset(CreateWindowExW(WS_EX_TOOLWINDOW, standin::kHelperClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   m_module, this));
}

DropHelper::~DropHelper() {
    // The window procedure lives in this module: no window of the class may outlive it.
    m_window.reset();
    if (m_class != 0) UnregisterClassW(standin::kHelperClass, m_module);
}

LRESULT CALLBACK DropHelper::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* helper = reinterpret_cast<DropHelper*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (helper == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (message == WM_COPYDATA) return helper->PostDrop(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    if (message == standin::kCountHeldDrops) return helper->CountHeldDrops();
    if (message == standin::kAskIcon) {
        return AskIcon(reinterpret_cast<HWND>(wParam), static_cast<standin::HelperIcon>(lParam));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

BOOL DropHelper::PostDrop(const COPYDATASTRUCT& data) {
    // The test names the window that is to receive the drop.
    auto target = reinterpret_cast<HWND>(data.dwData);
    std::optional<std::vector<std::wstring>> names = ParseNames(data);
    if (!names || !IsWindow(target)) return FALSE;
    Trailer trailer{};
    std::memcpy(trailer.tag, kTag, sizeof kTag);
    trailer.serial = m_nextSerial++;
    SIZE_T size = 0;
    UniqueGlobal block = MakeDropBlock(*names, trailer, size);
    if (!block) return FALSE;
    PostedDrop drop{block.get(), GlobalSize(block.get()), size - sizeof trailer, trailer.serial};
    if (!PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(block.get()), 0)) return FALSE;
    // From here the receiver owns the block and frees it with DragFinish.
    block.release();
    m_posted.push_back(drop);
    return TRUE;
}

// Asked from inside the process: Wine answers WM_GETICON from another process with 0.
LRESULT DropHelper::AskIcon(HWND window, standin::HelperIcon which) {
    if (which == standin::HelperIcon::Drag) return SendMessageW(window, WM_QUERYDRAGICON, 0, 0);
    return SendMessageW(window, WM_GETICON, which == standin::HelperIcon::Big ? ICON_BIG : ICON_SMALL, 0);
}

LRESULT DropHelper::CountHeldDrops() {
    // Freed blocks are forgotten at once, before their handle can be handed out again.
    std::erase_if(m_posted, [this](const PostedDrop& drop) { return !IsHeld(drop); });
    return static_cast<LRESULT>(m_posted.size());
}

bool DropHelper::IsHeld(const PostedDrop& drop) const {
    // Measured under Wine: a freed moveable block gives GMEM_INVALID_HANDLE and size 0.
    if (GlobalFlags(drop.block) == GMEM_INVALID_HANDLE || GlobalSize(drop.block) != drop.blockSize) return false;
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(drop.block));
    if (bytes == nullptr) return false;
    Trailer trailer{};
    std::memcpy(&trailer, bytes + drop.trailerOffset, sizeof trailer);
    GlobalUnlock(drop.block);
    return std::memcmp(trailer.tag, kTag, sizeof kTag) == 0 && trailer.serial == drop.serial;
}
