// The search for a product's top-level window.
#include "Window.h"

#include "../SourceMark.h"
#include "Uninstaller.CloseItems.Text.h"

static_assert(MatchTitleExactly == 0 && MatchTitleContains == 1, "the modes of TitleMatches");

namespace {

// Window titles and class names are read into buffers of this size; a longer
// title is compared by its first 1023 bytes.
const int NameBufferSize = 1024;

}  // namespace

HWND FindMatchingWindow(const char* name, const char* windowClass, int mode) {
    MARK_SOURCE();
    // A window item is never found by its class alone.
    if (!name || !*name) return nullptr;
    String wantedName = NormalizedName(name);
    bool anyClass = !windowClass || !*windowClass;
    String wantedClass = NormalizedName(windowClass);
    char title[NameBufferSize];
    char className[NameBufferSize];
    // The desktop's children in Z order, hidden and disabled ones included.
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window;
         window = GetWindow(window, GW_HWNDNEXT)) {
        MARK_SOURCE();
        title[0] = '\0';
        GetWindowTextA(window, title, NameBufferSize);
        if (!TitleMatches(NormalizedName(title), wantedName, mode)) continue;
        if (anyClass) return window;
        className[0] = '\0';
        GetClassNameA(window, className, NameBufferSize);
        // The class is always compared whole, also in the substring mode.
        if (NormalizedName(className).Equals(wantedClass)) return window;
    }
    return nullptr;
}
