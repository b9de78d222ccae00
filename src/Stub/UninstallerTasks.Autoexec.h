// The rules for removing an environment variable on Windows 95, 98 and Me,
// where AUTOEXEC.BAT sets it; no system calls.
#pragma once

#include <stddef.h>

#include "../Text.h"

// The text to write back to AUTOEXEC.BAT after removing the variable `name`:
// the file's lines (split at CR LF, LF or CR; a last line without an end
// counts), each kept one followed by CR LF. A line goes when its copy trimmed
// of spaces begins with "set" in any letter case and the line as read, from
// its fifth character up to the first "=" from there on (or its end), equals
// `name`, both lower-cased through LowerCaseBytes. An empty name removes
// nothing. `removed`, when given, receives the number of lines dropped.
String AutoexecWithoutVariable(const char* bytes, size_t length, const char* name,
                               size_t* removed = nullptr);

// Where the drive that holds AUTOEXEC.BAT is found, by OS code.
enum AutoexecDriveSource {
    AutoexecDriveNone,          // unknown system
    AutoexecDriveDesktop,       // 95, NT 4.0, 98, Me: CSIDL_DESKTOPDIRECTORY
    AutoexecDriveWindows,       // 2000 to Server 2003: CSIDL_WINDOWS
    AutoexecDriveKnownWindows,  // Vista and later: FOLDERID_Windows
};
AutoexecDriveSource AutoexecDriveFor(int osCode);

// The path of AUTOEXEC.BAT for a folder on its drive: the folder's first
// three characters ("C:\") followed by "AUTOEXEC.BAT"; the empty text when
// the folder does not begin with a drive letter, a colon and a backslash.
String AutoexecPathFor(const char* folder);

// How an environment variable is removed on a system.
enum EnvironmentRemoval {
    EnvironmentRemovalNone,      // unknown system: nothing, result 0
    EnvironmentRemovalAutoexec,  // 95, 98, Me: the SET lines of AUTOEXEC.BAT
    EnvironmentRemovalRegistry,  // the NT family: the machine-wide key
};
EnvironmentRemoval EnvironmentRemovalFor(int osCode);

// The machine-wide environment key, under HKEY_LOCAL_MACHINE.
extern const char* const MachineEnvironmentKey;
