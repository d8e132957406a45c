// The program's entry point: it initialises the framework and runs the
// application object's InitInstance, which is the whole life of the program.
#include "AfxTerminate.h"
#include "CWinApp.h"

#include <exception>

#if defined(__GLIBCXX__)
// The C++ runtime's default handler, in our words: defined here, it is ours from
// the first constructor on, and the runtime's own (which writes to a console a
// windowed program lacks, and needs the name demangler) is never linked.
void __gnu_cxx::__verbose_terminate_handler() { AfxTerminateHandler(); }
#endif

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
#if !defined(__GLIBCXX__)
    std::set_terminate(&AfxTerminateHandler);
#endif
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return -1;
    app->Initialize(instance);
    // Dialog applications run their dialog inside InitInstance and return
    // false; this framework runs no application message loop afterwards.
    app->InitInstance();
    return app->ExitInstance();
}
