// The idle callbacks of the program's waits.
#include "Uninstaller.Idle.h"

#include <windows.h>

#include "../LateBinding.h"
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

void UseMillisecondTimer() {
    MARK_SOURCE();
    // The system's default tick is 10 to 16 ms, and a sleep lasts at least
    // until the next tick: each 1 ms sleep of a poll would cost a whole tick,
    // and every call between the two processes at least two. The library
    // ships with every Windows; it is loaded only for a split run. The
    // request ends with the process.
    typedef UINT(WINAPI * TimeBeginPeriodFn)(UINT);
    TimeBeginPeriodFn beginPeriod =
        LookUpFunction<TimeBeginPeriodFn>(LoadSystemLibrary("winmm.dll"), "timeBeginPeriod");
    // Refused, the system's tick stays: the polls are slower, nothing fails.
    if (beginPeriod) beginPeriod(1);
}
