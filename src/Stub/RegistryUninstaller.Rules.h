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
    String ProgramName;   // the program key alone, its entry's name under OpenWithProgids
    String ProgidsKey;    // ExtensionKey + "\OpenWithProgids"
    bool RemoveFileExts;  // also Explorer's per-user record (with the extension's key only)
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

// What an extension's class key holds, as the removal reads it before
// touching it.
struct ExtensionKeyContents {
    bool Read;                // every field below was read; false keeps everything
    bool DefaultSet;          // the key has a default value
    String Default;           // its text
    uint32_t Values;          // the key's values, the default value counted when set
    uint32_t Subkeys;         // the key's direct subkeys
    bool HasProgids;          // OpenWithProgids is one of them
    uint32_t ProgidsValues;   // OpenWithProgids' values, its default counted when set
    uint32_t ProgidsSubkeys;  // OpenWithProgids' subkeys
    bool ProgidsHasProgram;   // one of its values is named after the program key
};

// What to take out of an extension's class key.
struct ExtensionRemoval {
    bool DeleteKey;           // the key with its subkeys, then the user's FileExts entry
    bool DeleteDefault;       // only the default value
    bool DeleteProgidsEntry;  // only the program key's value under OpenWithProgids
};

// Whose the extension's key is. An extension is often shared (.txt has
// Windows' own type, other programs' open-with entries, the user's choice),
// so the key goes with its subkeys only while it is the product's alone:
// its default value names `programKey` (compared as key paths, so case and
// separators at the ends do not count), it holds no other value, and its
// only possible subkey is OpenWithProgids holding nothing but the program
// key's value. Anything else, whoever wrote it (Content Type,
// PerceivedType, ShellNew, PersistentHandler, shell, another program's
// OpenWithProgids entry, a default value in OpenWithProgids), counts as
// another's: then only the product's own traces go, the default value
// while it names the program key and the program key's OpenWithProgids
// value. Unread contents keep everything.
ExtensionRemoval PlanExtensionRemoval(const ExtensionKeyContents& contents, const char* programKey);
