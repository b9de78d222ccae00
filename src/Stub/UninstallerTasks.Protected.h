// The environment variables that no uninstall removes; no system calls.
#pragma once

#include "../TextRun.h"

// True when `name` is a variable that Windows itself defines, compared
// without regard to letter case after blanks and tabs are removed at both
// ends; such a variable is never removed, whatever the data file records.
// A null or empty name is not protected (there is nothing to remove).
bool IsProtectedEnvironmentVariable(const char* name);

// The names that IsProtectedEnvironmentVariable compares against; a name
// ending in "*" stands for every name that begins with the rest.
TextRun ProtectedEnvironmentVariables();

// IsProtectedEnvironmentVariable over another list, which a test uses to
// show that a malformed entry hides none of the others: an empty entry is
// skipped and the scan goes on to the list's end.
bool IsProtectedEnvironmentVariableIn(TextRun list, const char* name);

// True when deleting the value would remove a protected variable however
// the record reached it: `keyPath` is an environment key (IsEnvironmentKey:
// any control set's, the user's, a hive's of HKEY_USERS) and `valueName`
// is a protected variable. Every registry-value deletion asks this, so a
// record of another kind cannot take what the variable's own record may
// not.
bool IsProtectedEnvironmentValue(const char* keyPath, const char* valueName);
