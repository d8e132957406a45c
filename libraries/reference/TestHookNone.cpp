// The library that ships: no step ever waits.
#include "TestHook.h"

namespace reflib {

void TestHook::At(const wchar_t*) {}

}  // namespace reflib
