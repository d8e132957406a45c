// A DLL that imports a function of BrimlokAbsent.dll, which no folder has.
#include <windows.h>

extern "C" int Absent_Function();

extern "C" __declspec(dllexport) int UseAbsent() { return Absent_Function(); }
