// The operations that must happen as the user who started the uninstaller:
// that user's registry hive, per-user entry and associations, and programs
// and pages started for that user. Each is one call, so that a split run can
// send it to the process that runs as that user.
#pragma once

#include <stdint.h>

#include "../Text.h"
#include "Uninstaller.Idle.h"
#include "Uninstaller.IpcClient.h"

// The two checks return 1 or 0, or IpcNoAnswer when the server could not be
// asked or did not answer: then the item has failed, it is not "not there".
int UserKeyExists(int64_t root, const char* keyPath, IdleCallback idle);
int UserDeleteKey(int64_t root, const char* keyPath, IdleCallback idle);
int UserDeleteKeyWithSubkeys(int64_t root, const char* keyPath, IdleCallback idle);
int UserValueExists(int64_t root, const char* keyPath, const char* valueName, IdleCallback idle);
int UserDeleteValue(int64_t root, const char* keyPath, const char* valueName, IdleCallback idle);
int UserRemoveFileAssociation(const char* extension, const char* programKey, IdleCallback idle);
int UserStartProgram(const char* path, const char* commandLine, int runMode, int runHidden,
                     int waitUntilQuit, IdleCallback idle);
int UserLaunchDefaultBrowser(const char* address, IdleCallback idle);
int UserRemoveUninstallEntry(const char* entryName, const char* displayName,
                             const char* displayVersion, IdleCallback idle);
