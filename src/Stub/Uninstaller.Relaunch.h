// The relaunch from a temporary copy: a running executable cannot delete
// itself, so the first process only copies itself away and starts the copy.
#pragma once

#include "../Text.h"

// The relaunch (no argument, or only the unattended switches). Returns when
// done; every failure has been shown to the user (unless boxes are
// suppressed). With a silent switch it waits for the copy and takes its
// outcome into RunOutcome.
void RunRelaunch();

// The run of an elevated process outside a clean room: copies the executable
// and its data file into a new clean room, starts the copy with `arguments`
// and waits for it, ending this process with the copy's outcome.
[[noreturn]] void RunFromCleanRoom(const String& arguments);

// Reports a program and data file that users could have changed, which no
// elevated run may act on: logs why, shows the "tampered with" message
// (suppressed with the boxes) and sets the outcome "failed".
void ReportUntrustedSource(const char* executable);

// The full path of the first "_Uninstall_N.exe" in `folder` for which no
// file or folder of that name, nor of its ".dat" and ".bat" siblings,
// exists; empty when every number is taken.
String MakeTemporaryCopyName(const char* folder);
