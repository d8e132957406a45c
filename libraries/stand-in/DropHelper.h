// A hidden window inside the console's process that turns a test's
// WM_COPYDATA into a real WM_DROPFILES: a drop block made in another process
// would crash the receiver, one made here is what the shell would post.
#pragma once

#include "Protocol.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class DropHelper {
public:
    // Its class and messages are in Protocol.h.
    // Made on the calling thread, which must pump messages for it.
    explicit DropHelper(HINSTANCE module);
    ~DropHelper();
    DropHelper(const DropHelper&) = delete;
    DropHelper& operator=(const DropHelper&) = delete;

private:
    struct PostedDrop {
        HGLOBAL block;
        SIZE_T blockSize;  // as GlobalSize reported it when the block was new
        SIZE_T trailerOffset;
        std::uint64_t serial;
    };

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL PostDrop(const COPYDATASTRUCT& data);
    LRESULT CountHeldDrops();
    static LRESULT AskIcon(HWND window, standin::HelperIcon which);
    bool IsHeld(const PostedDrop& drop) const;

    HINSTANCE m_module;
    ATOM m_class = 0;
    UniqueWindow m_window;
    std::vector<PostedDrop> m_posted;
    std::uint64_t m_nextSerial = 1;
};
