// The clean room: a new folder that only Administrators and SYSTEM can
// change, from which every elevated or SYSTEM run works. Its program and data
// file are copied there by an elevated process from a place that only
// administrators can change, so that nothing a user wrote decides what an
// administrator's process does.
#pragma once

#include "../Text.h"

// 1 in the process that works from a clean room, once it has been checked.
extern int CleanRoomRun;

// 1 on the NT family when the process runs as SYSTEM, or with an elevated
// token while User Account Control is on; 0 otherwise (Windows 9x has
// neither).
int NeedsCleanRoom();

// A new clean room under the Windows temporary folder, with its final
// backslash; empty when it cannot be made (the system lacks the functions,
// the folder cannot be named or created).
String MakeCleanRoom();

// True when `executable` lies directly in a folder of a clean room's name
// under the Windows temporary folder.
bool IsInCleanRoom(const char* executable);

// Removes the clean room that holds `executable` a few seconds after this
// process has ended, by commands on the command line of the system folder's
// own interpreter.
void RemoveCleanRoomLater(const char* executable);

// The command interpreter: "cmd.exe" of the system folder on the NT family,
// never the one the environment names, which the user sets; COMSPEC on
// Windows 9x, which has only one account. Empty when it cannot be named.
String CommandInterpreter();

// The pure parts.

// True when `executable`'s folder is named "kwu-..." and lies directly in
// `windowsTemp` (compared without letter case).
bool IsCleanRoomPath(const char* windowsTemp, const char* executable);

// The interpreter's parameters that wait for `executable`'s process to end,
// delete it and remove its folder with everything in it.
String CleanRoomRemovalParameters(const char* executable);

// The path after "/ORIGIN=" (any letter case) among the arguments of
// `commandLine`: the product's own uninstaller, which a copy that serves an
// elevated run has the elevation prompt start. Empty when there is none.
String OriginArgument(const char* commandLine);
