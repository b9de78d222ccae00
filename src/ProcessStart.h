// Starting a program with CreateProcessA: the one place that fills the
// start-up record and gives CreateProcessA a command line it may write into.
#pragma once

#include <windows.h>

// No show state passed: the program's first window shows as it chooses.
const int StartShowUnset = -1;

enum StartOptions : unsigned {
    StartPlain = 0,
    // This process's own start-up record (GetStartupInfoA), with `show` as
    // its show state but the flags as this process was given them (SW_HIDE
    // adds STARTF_USESHOWWINDOW, so that hidden always counts), and its
    // inheritable handles: the program starts as the uninstaller itself did.
    StartAsThisProcess = 1,
    // Without a console (DETACHED_PROCESS).
    StartDetached = 2,
};

// Starts `commandLine` with the program `application` (null: the command
// line's first word) in `folder` (null: this process's current folder).
// `show` is the first window's show state (SW_*), or StartShowUnset. Returns
// the new process's handle, owned by the caller; null when it could not be
// started. The thread's handle is closed at once.
HANDLE StartProcess(const char* application, const char* commandLine, const char* folder, int show,
                    unsigned options);
