// What a device context shows, read back as pixels: 0x00RRGGBB, row by row.
#pragma once

#include <windows.h>

#include <vector>

std::vector<DWORD> CapturePixels(HDC source, int x, int y, int width, int height);
