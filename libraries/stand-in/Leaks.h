// The stand-in's leaking mode: each call keeps one more resource of a kind
// and never gives it back, so a check of repeated calls has a leak to find.
#pragma once

#include <string_view>

// "handle", "memory" (64 KiB), "gdi" or "user".
bool IsLeakKind(std::wstring_view kind);
void Leak(std::wstring_view kind);
