// Reading windows of another process.
#pragma once

#include "common/ProcessWindows.h"

#include <windows.h>

#include <string>
#include <vector>

std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);
