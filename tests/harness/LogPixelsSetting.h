// The screen DPI of the Wine prefix (HKCU\Control Panel\Desktop, LogPixels):
// every process started while this lives sees it. The previous setting comes
// back when it ends, so the tests that follow in the same prefix run at theirs.
#pragma once

#include <windows.h>

#include <optional>

class LogPixelsSetting {
public:
    explicit LogPixelsSetting(DWORD dpi);
    ~LogPixelsSetting();
    LogPixelsSetting(const LogPixelsSetting&) = delete;
    LogPixelsSetting& operator=(const LogPixelsSetting&) = delete;

private:
    std::optional<DWORD> m_previous;
};
