// The system tasks the engine and the IPC server share: starting a program,
// unregistering a DLL, restarting Windows. Nothing here shows a message.
#pragma once

#include "Uninstaller.Idle.h"

// Starts `path` with `commandLine`: run mode 0 creates the process directly
// (its command line the quoted path, a blank and `commandLine`, unless that
// is empty; working folder the path's folder), 1 asks the shell to open it;
// hidden when `runHidden` is 1. With `waitUntilQuit` 1 returns only after
// the program has ended, calling `idle` at least once. Non-zero when started;
// 0 for an empty path, another run mode or a failed start.
int StartProgram(const char* path, const char* commandLine, int runMode, int runHidden,
                 int waitUntilQuit, IdleCallback idle);

// Runs regsvr32 from the system folder with "/s" (registerFlag 1) or "/u /s"
// (0) on the quoted DLL path and waits for it with `idle`. 1 when it ran and
// ended with exit code 0; 0 otherwise (no path, no regsvr32, another flag,
// a failed start, another exit code).
int RegisterDll(const char* dllPath, int registerFlag, IdleCallback idle);

// Asks Windows to restart (forced with `force` 1). 0 when the request was
// accepted; 1 the process token could not be opened, 2 the shutdown
// privilege not looked up, 3 not enabled, 4 the request refused.
int RestartComputer(int force);
