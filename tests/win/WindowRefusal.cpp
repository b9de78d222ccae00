// A library whose CBT hook refuses to create the uninstaller's progress
// window. Set as a hook for every thread of the desktop, it is loaded into
// the uninstaller's processes, which then meet a window that cannot be made.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK
    RefuseProgressWindow(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        char name[64] = "";
        GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof(name));
        if (lstrcmpA(name, "KestrelwynUninstallProgress") == 0) return 1;  // not created
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
