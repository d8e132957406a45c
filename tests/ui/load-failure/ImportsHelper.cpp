// A DLL whose own dependency is present, but that one's dependency is not.
#include <windows.h>

extern "C" __declspec(dllimport) int UseAbsent();

extern "C" __declspec(dllexport) int UseHelper() { return UseAbsent(); }
