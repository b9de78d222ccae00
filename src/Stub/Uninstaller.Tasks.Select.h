// Which uninstaller tasks run where: the OS flag that applies to the running
// system and the pass in which a task runs; no system calls.
#pragma once

#include <stdint.h>

#include "SharedStructuresInstUninst.h"

// The index into TaskItem::OSFlags (the order of TaskOSFlagNames) of the flag
// for an OS code; -1 for a code without a flag (WinUnknown, WinNT3, anything
// else).
int OSFlagIndex(int osCode);

// The value of the applicable flag of `flags` for an OS code; 0 when the code
// has no flag. A task runs only when this is not 0.
int32_t ApplicableOSFlag(const int32_t (&flags)[TaskOSFlagCount], int osCode);

// The passes of the run: before the registry keys, files and folders go, and
// after them.
enum { PassBeforeRemoval = 0, PassAfterRemoval = 1 };

// True when a task of `type` runs in `pass`: a program task (RunProgram) in
// the pass equal to its `executionTime`, every other type in the first pass
// only (`executionTime` is then not read).
bool TaskRunsInPass(int32_t type, int32_t executionTime, int pass);
