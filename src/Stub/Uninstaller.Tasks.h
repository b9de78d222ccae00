// The product's own uninstaller tasks: programs, registry values, file
// copies and deletions, folders made and removed, web pages.
#pragma once

#include <stdint.h>

#include "SharedStructuresInstUninst.h"

// Runs one element of UninstallerTasksList in `pass` (0 before the keys,
// files and folders go, 1 after them). 0 when the flag of the running system
// is 0 (nothing done); otherwise 1, whatever the task's outcome.
int RunUninstallerTask(const TaskItem& item, int pass);

// Creates the folder and every missing folder above it; a drive root or an
// existing folder fails harmlessly. Nothing is returned.
void CreateFolderPath(const char* path);

// True when a folder of that path must not be deleted; the refusal is then
// logged under `action`, with the reason and any final path. Checked as
// spelled (IsProtectedFolder) and, for a folder that exists, as its final
// path; a folder whose final path cannot be read is refused.
bool FolderRefused(const char* action, const char* path);

// Deletes the folder's files (read-only ones too with `force`) and, with
// `recursive`, its subfolders, then the folder when it is empty. Links
// (junctions, symbolic links) are removed as links, never followed. A folder
// that FolderRefused refuses is left alone (returns 0); 1 when the folder is
// gone afterwards.
int DeleteFolder(const char* path, bool recursive, bool force);

// Deletes the value when it exists (BaseKey 0 under the user's hive, 1 under
// HKEY_LOCAL_MACHINE, any other root nothing) and logs the outcome: the
// same work whether the installer recorded the value or a task names it.
void DeleteRegistryValue(const RegistryValueDetails& d);
