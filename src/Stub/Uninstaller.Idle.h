// The idle callbacks that every wait of the program calls between its tries.
#pragma once

// Called after every attempt of a wait; the result is ignored. Null is skipped.
typedef int (*IdleCallback)();

// Takes every pending window event without waiting and dispatches it.
void PumpPendingEvents();

// Sleeps 1 millisecond; returns 0.
int WaitIdle();

// Dispatches every pending window event without waiting (close requests
// included, which no window of the program acts on), then sleeps 1
// millisecond; returns 0. Used while the progress window is open.
int WaitIdlePumpingEvents();

// Asks the system for a timer tick of 1 millisecond for the rest of the
// process, where its multimedia library offers one; the split run's two
// processes poll their channels with 1 ms sleeps. Nothing otherwise.
void UseMillisecondTimer();
