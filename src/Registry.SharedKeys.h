// The registry keys that hold other products' and the system's keys, which
// no uninstall deletes; no system calls.
#pragma once

#include "Text.h"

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
bool IsSharedRegistryKey(const char* keyPath);
