// A stand-in for the product's progress window, for the harness's window
// reader: a captioned window of client 377 x 118 with a label, an icon, a
// bar that steps from 0 to 100 and a disabled button, then a message box.
//   progress_window_probe [rtl]
// "rtl" mirrors the window before its controls are made.
#include <windows.h>

#include <commctrl.h>

#include <cstring>

namespace {

// Serves the window for `ms` milliseconds, as the product does between items.
void ServeFor(DWORD ms) {
    DWORD begin = GetTickCount();
    while (GetTickCount() - begin < ms) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(1);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    bool rtl = strstr(commandLine, "rtl") != nullptr;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSA cls = {};
    cls.lpfnWndProc = DefWindowProcA;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = "KwProbeProgress";
    if (!RegisterClassA(&cls)) return 1;
    RECT outer = {0, 0, 377, 118};
    AdjustWindowRectEx(&outer, WS_CAPTION, FALSE, 0);
    HWND window = CreateWindowExA(0, cls.lpszClassName, "Probe title", WS_CAPTION, 40, 40,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                  nullptr, instance, nullptr);
    if (!window) return 1;
    if (rtl) {
        LONG ex = GetWindowLongA(window, GWL_EXSTYLE);
        SetWindowLongA(window, GWL_EXSTYLE, ex | WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT);
    }
    CreateWindowExA(0, "STATIC", "Probe label", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 45, 10,
                    325, 33, window, nullptr, instance, nullptr);
    HWND icon = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON | SS_NOTIFY, 5, 10,
                                32, 32, window, nullptr, instance, nullptr);
    SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_APPLICATION)),
                 0);
    // An icon control sizes itself to its icon; put it back as the product lays it.
    SetWindowPos(icon, nullptr, 5, 10, 32, 32, SWP_NOZORDER | SWP_NOACTIVATE);
    HWND bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 8, 90, 272, 15,
                               window, nullptr, instance, nullptr);
    SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    HWND button =
        CreateWindowExA(0, "BUTTON", "Probe button", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP,
                        289, 88, 81, 20, window, nullptr, instance, nullptr);
    EnableWindow(button, FALSE);
    ShowWindow(window, SW_SHOWNORMAL);
    for (int position = 0; position <= 100; position += 25) {
        SendMessageA(bar, PBM_SETPOS, position, 0);
        ServeFor(150);
    }
    MessageBoxA(nullptr, "Probe done", "Probe", MB_OK | MB_ICONINFORMATION);
    DestroyWindow(window);
    return 0;
}
