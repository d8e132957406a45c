// The program's entry point: it initialises the framework and runs the
// application object's InitInstance, which is the whole life of the program.
#include "CWinApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return -1;
    app->Initialize(instance);
    // Dialog applications run their dialog inside InitInstance and return
    // false; this framework runs no application message loop afterwards.
    app->InitInstance();
    return app->ExitInstance();
}
