/*
 * Applies right-to-left layout to windows and controls, and shows message boxes for the localized
 * texts. SetRtlStyle changes the style for both; the window path then refreshes the frame so the
 * new layout is drawn. Boxes get right-to-left flags when LangIsRTL is 1, and a foreground window
 * owns them only when it belongs to this process.
 */
#include "Localization.h"

#include "OSCodes.h"
#include "SourceMark.h"

namespace {

// Steps shared by window and control: returns false before Windows 2000,
// where there is no mirrored layout.
bool SetRtlStyle(HWND window, int rightToLeft) {
    MARK_SOURCE();
    if (OSCode < Win2000) return false;
    LONG style = GetWindowLongA(window, GWL_EXSTYLE);
    const LONG bits = WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT;
    // Any value other than 1 or 0 leaves the style as it is but still returns true, so a window
    // still gets its frame refresh.
    if (rightToLeft == 1) SetWindowLongA(window, GWL_EXSTYLE, style | bits);
    if (rightToLeft == 0) SetWindowLongA(window, GWL_EXSTYLE, style & ~bits);
    return true;
}

}  // namespace

void ApplyRtlToWindow(HWND window, int rightToLeft) {
    if (!SetRtlStyle(window, rightToLeft)) return;
    // The NOMOVE, NOSIZE and NOZORDER flags keep the window where it is, so only the frame is
    // redrawn with the changed extended style.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

void ApplyRtlToControl(HWND control, int rightToLeft) { SetRtlStyle(control, rightToLeft); }

int LocalizedMessageBox(const char* title, const char* text, UINT flags) {
    MARK_SOURCE();
    if (LangIsRTL == 1 && OSCode >= Win2000) flags |= MB_RIGHT | MB_RTLREADING;
    HWND owner = GetForegroundWindow();
    DWORD ownerProcess = 0;
    if (owner) GetWindowThreadProcessId(owner, &ownerProcess);
    // A window of another process may not own the box, so the box then has no owner.
    if (ownerProcess != GetCurrentProcessId()) owner = nullptr;
    return MessageBoxA(owner, text, title, flags);
}

int LocalizedTextsBox(int titleNumber, int textNumber, UINT flags) {
    // LocalizedText is never null, so an out-of-range number shows an empty text.
    return LocalizedMessageBox(LocalizedText(titleNumber), LocalizedText(textNumber), flags);
}
