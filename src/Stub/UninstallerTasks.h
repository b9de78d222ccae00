// Removing INI entries and machine-wide environment variables that the
// installer wrote.
#pragma once

// Deletes the whole group (section) from the INI file.
void RemoveIniGroup(const char* group, const char* iniPath);

// Deletes one key of the group; the group stays, even when empty.
void RemoveIniValue(const char* group, const char* key, const char* iniPath);

// Removes the machine-wide variable: from the Session Manager's Environment
// key on the NT family (then broadcasts the change, 250 ms per window), from
// AUTOEXEC.BAT on the drive of the desktop folder on Windows 9x. Windows's
// own variables (Path, TEMP, ...) are never removed. 1 on success, else 0.
int RemoveEnvironmentVariable(const char* name);
