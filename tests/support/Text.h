// UTF-8 and UTF-16 conversions for test messages, scripts and logs.
#pragma once

#include <string>

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
