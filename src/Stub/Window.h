// The search for a product's top-level window.
#pragma once

#include <windows.h>

enum WindowMatchMode { MatchTitleExactly = 0, MatchTitleContains = 1 };

// The first top-level window (Z order, hidden and disabled ones included)
// whose title, lower-cased and trimmed, equals (mode 0) or contains (mode 1)
// `name` treated the same way, and whose class equals `windowClass` when
// that is not empty. Null for an empty name, another mode, or no match.
HWND FindMatchingWindow(const char* name, const char* windowClass, int mode);
