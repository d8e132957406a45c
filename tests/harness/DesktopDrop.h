// A drop the way a user makes one: a drag from a program outside Wine
// (tests/ui/xdnd/drop_files.py, an X11 drag source) onto a window, delivered
// by Wine's own XDND support. Wine only; the desktop must show the window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class DesktopDrop {
public:
    // "dropped" when the window took the drop, else why it did not.
    // The work folder holds the files that pass the request and the result.
    static std::string Onto(HWND window, const std::vector<std::wstring>& paths, const std::wstring& workFolder);

private:
    // The host system's name for a path; empty when Wine cannot map it.
    static std::string HostPath(const std::wstring& path);
};
