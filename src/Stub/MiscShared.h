// Small system helpers shared by several modules.
#pragma once

#include <stdint.h>

#include "../Text.h"

enum { FileSizeMissing = -1, FileSizeFolder = -2 };

// The size of the file at `path` in bytes; FileSizeMissing when nothing of
// that name exists (or the name is not valid), FileSizeFolder for a folder.
int64_t QueryFileSize(const char* path);

// The logon name of the account the process runs under; 260 blanks when the
// system cannot tell.
String GetCurrentUserName();

// The full path of the running executable without a "\\?\" prefix; empty
// when the system cannot report it.
String GetExecutablePath();

// The long form of a path (a short 8.3 spelling of a system folder is then
// recognised); the path itself where the system cannot tell, as on Windows
// 95 and NT 4.0, which lack GetLongPathNameA.
String LongPathOf(const char* path);

// Clears the attributes (read-only, hidden, system) of the file or folder at
// `path` so that it can be deleted; a link (reparse point) is left as it is,
// since the change would reach what it points to.
void ClearAttributesUnlessLink(const char* path);
