// The rules of the uninstall-entry and file-association removals; no system
// calls.
#pragma once

#include <stdint.h>

#include "../Text.h"

// The entry's key name: `entryName`, or `displayName` when the entry name
// is empty (exactly). Used untrimmed in the key path.
String UninstallEntryName(const char* entryName, const char* displayName);

// True when the name, trimmed of spaces at both ends, is not empty; an entry
// is removed only under such a name, never the Uninstall key itself.
bool IsUsableEntryName(const char* entryName);

// "Software\Microsoft\Windows\CurrentVersion\Uninstall\" + the entry name.
String UninstallEntryKeyPath(const char* entryName);

// The guard of an entry: the stored value (DisplayName or DisplayVersion,
// empty when missing) and the caller's argument match when both, lower-cased
// through LowerCaseBytes and trimmed of spaces, are equal.
bool EntryValueMatches(const char* stored, const char* argument);

// The root that a scope selects: 0 the current user's hive, 1 the local
// machine; 0 (no root, every call fails) for any other scope.
int64_t ScopeRoot(int32_t scope);

// What removing one file association touches. Each key is deleted with its
// subkeys, and only when it exists, each independently of the others.
struct AssociationRemoval {
    bool Valid;           // false: the extension or program key is blank, touch nothing
    int64_t ClassesRoot;  // root of the two class keys; 0 for none
    String ExtensionKey;  // "Software\Classes\" + ".ext"
    String ProgramKey;    // "Software\Classes\" + the program key
    bool RemoveFileExts;  // also Explorer's per-user record, under the current user
    String FileExtsKey;   // "...\Explorer\FileExts\" + ".ext"
    int Result;           // what the removal returns once done
};

// The plan for an extension and program key (both trimmed of spaces; the
// extension gets a leading "." when it has none), a scope and an OS code.
// Windows 95 to Me and NT 4.0: the local machine's class keys whatever the
// scope, no FileExts key, result 0. Windows 2000 to 8: the class keys under
// ScopeRoot(scope), then the FileExts key under the current user, result 1.
// Any other code: nothing touched, result 0 (Valid is then false too).
AssociationRemoval PlanAssociationRemoval(const char* extension, const char* programKey,
                                          int32_t scope, int osCode);
