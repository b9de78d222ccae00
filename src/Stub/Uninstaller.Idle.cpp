// The idle callbacks of the program's waits.
#include "Uninstaller.Idle.h"

#include <windows.h>

#include "../SourceMark.h"

int WaitIdle() {
    Sleep(1);
    return 0;
}

void PumpPendingEvents() {
    MARK_SOURCE();
    // Every pending event goes, not just one: a wait that dispatched one per
    // millisecond would fall behind a window that is being repainted.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

int WaitIdlePumpingEvents() {
    PumpPendingEvents();
    Sleep(1);
    return 0;
}
