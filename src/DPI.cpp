/*
 * Makes the process DPI-aware on Vista and later, then sets DpiScaleX and DpiScaleY from the
 * screen's pixels per inch measured against 96.
 */
#include "DPI.h"

#include <windows.h>

#include "LateBinding.h"
#include "OSCodes.h"
#include "SourceMark.h"

void InitDpiScaling() {
    MARK_SOURCE();
    // OSCode above 44: Vista (45) and later.
    if (OSCode > 44) {
        // Loaded by name: IsProcessDPIAware and SetProcessDPIAware exist only
        // from Vista on. The library stays loaded until the process ends.
        HMODULE user32 = LoadSystemLibrary("user32.dll");
        if (user32) {
            typedef BOOL(WINAPI * DpiQuery)();
            DpiQuery isAware = LookUpFunction<DpiQuery>(user32, "IsProcessDPIAware");
            if (!isAware || !isAware()) {
                DpiQuery setAware = LookUpFunction<DpiQuery>(user32, "SetProcessDPIAware");
                if (setAware) setAware();
            }
        }
    }
    // XP (35) and later; older systems keep the factors as they stand.
    if (OSCode > 34) {
        MARK_SOURCE();
        HDC screen = GetDC(nullptr);
        if (!screen) return;
        int x = GetDeviceCaps(screen, LOGPIXELSX);
        int y = GetDeviceCaps(screen, LOGPIXELSY);
        // 144 pixels per inch gives 1.5; a zero or negative reading leaves the factor unchanged.
        if (x > 0) DpiScaleX = DpiFactor(x);
        if (y > 0) DpiScaleY = DpiFactor(y);
        ReleaseDC(nullptr, screen);
    }
}
