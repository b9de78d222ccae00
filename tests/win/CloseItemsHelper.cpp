// A stand-in for a running product in the close-items tests: a hidden
// top-level window of the given title and class and, when named, a mutex.
// It stays until its window is closed or the timeout passes.
//   close_items_helper.exe TITLE CLASS [MUTEX [TIMEOUT_MS]]
#include <windows.h>

#include <cstdlib>

namespace {

LRESULT CALLBACK HelperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const char* mutexName = argc > 3 ? argv[3] : "";
    UINT timeoutMs = argc > 4 ? static_cast<UINT>(strtoul(argv[4], nullptr, 10)) : 60000;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = HelperProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = argv[2];
    if (!RegisterClassA(&windowClass)) return 3;
    // The mutex comes first: once the window can be found, both exist.
    HANDLE mutex = *mutexName ? CreateMutexA(nullptr, FALSE, mutexName) : nullptr;
    HWND window = CreateWindowExA(0, argv[2], argv[1], WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (!window) return 4;
    SetTimer(window, 1, timeoutMs, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    if (mutex) CloseHandle(mutex);
    return 0;
}
