// The registry keys that hold other products' and the system's keys, which
// no uninstall deletes; no system calls.
#pragma once

#include "Text.h"
#include "TextRun.h"

// A key path as the guard compares it: blanks at both ends removed, every
// run of backslashes taken as one separator, no backslash at either end, and
// lower-cased through LowerCaseBytes. "\Software\\Classes\" gives
// "software\classes".
String NormalisedRegistryKeyPath(const char* keyPath);

// True when the key (a path relative to HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE
// or, for the class keys, HKEY_CLASSES_ROOT) is shared by the system and
// other products and must not be deleted, with or without its subkeys:
// Windows 95 to Me delete a key's subkeys even without being asked. The
// empty path (the root itself) and null are shared. Compared after
// NormalisedRegistryKeyPath; the same keys count under Software\Wow6432Node.
// Every key above a listed key is shared too, since deleting it with its
// subkeys would take the listed key along.
bool IsSharedRegistryKey(const char* keyPath);

// The lists the guard reads, each a run of key paths written out in full.
// A path is shared when it is one of TopKeys or ClassKeys (HKEY_CLASSES_ROOT
// shows the class keys at the top), one of the roots of a pair, or one of
// the pair's keys below one of its roots, or a key above any of these. An
// entry ending in "\*" stands for each key one level below the rest; a
// root ending in "#" for the rest followed by one or more digits.
struct SharedKeyTables {
    TextRun TopKeys;
    TextRun SoftwareRoots;  // Software and its 32-bit view
    TextRun SoftwareKeys;   // below each of SoftwareRoots
    TextRun ClassRoots;     // where the class keys sit below Software
    TextRun ClassKeys;      // below each of ClassRoots, and at the top
    TextRun ControlSets;
    TextRun ControlSetKeys;  // below each of ControlSets
};

// The tables that IsSharedRegistryKey reads.
const SharedKeyTables& SharedRegistryKeyTables();

// IsSharedRegistryKey over other tables, which a test uses to show that a
// malformed entry hides none of the others. An empty entry is skipped, and
// an entry that names no key simply matches nothing: no entry ends a scan
// before the end of its list.
bool IsSharedRegistryKeyIn(const SharedKeyTables& tables, const char* keyPath);

// True when the key holds environment variables: a control set's
// System\<control set>\Control\Session Manager\Environment (the machine's,
// under HKEY_LOCAL_MACHINE), Environment (the user's, under
// HKEY_CURRENT_USER) or <SID>\Environment (a user's, under HKEY_USERS).
// Compared after NormalisedRegistryKeyPath whatever the root, so a value
// there is judged as a variable by whoever deletes it.
bool IsEnvironmentKey(const char* keyPath);
