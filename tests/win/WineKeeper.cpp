// Stays alive for the whole test run, so that Wine's service processes and
// its desktop start once, here, detached from the tests' pipes and outside
// the job objects in which the harness runs the programs under test.
//   wine_keeper [READY-FILE]
// READY-FILE, when given, is created once the desktop is up: the prefix's
// setup waits for it rather than guessing how long a start takes.
#include <windows.h>

int main(int argc, char** argv) {
    // Asking for the desktop makes Wine start its desktop process now.
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    if (screen) ReleaseDC(desktop, screen);
    if (argc > 1) {
        HANDLE ready = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    }
    Sleep(INFINITE);
    return 0;
}
