// The environment variables that no uninstall removes; no system calls.
#pragma once

// True when `name` is a variable that Windows itself defines, compared
// without regard to letter case after blanks and tabs are removed at both
// ends; such a variable is never removed, whatever the data file records.
// A null or empty name is not protected (there is nothing to remove).
bool IsProtectedEnvironmentVariable(const char* name);
