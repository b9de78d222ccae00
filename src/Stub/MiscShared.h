// Small system helpers shared by several modules.
#pragma once

#include <windows.h>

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

// A system query that names a text for `subject` in a buffer of a given
// size and reports the size it needs when the buffer is too small
// (GetEnvironmentVariableA, GetShortPathNameA, GetLongPathNameA).
typedef DWORD(WINAPI* TextQuery)(LPCSTR subject, LPSTR buffer, DWORD size);

// The text that `query` names for `subject`; empty when the query is
// missing or fails, and when the text exceeds 32 KB.
String QueryText(TextQuery query, const char* subject);

// The long form of a path (a short 8.3 spelling of a system folder is then
// recognised); the path itself where the system cannot tell, as on Windows
// 95 and NT 4.0, which lack GetLongPathNameA.
String LongPathOf(const char* path);

// `wide` (NUL-ended) in the code page `codePage` (CP_ACP, CP_OEMCP) into
// `out`. False when a character has no form of its own there (a look-alike
// put in by the system's best fit counts as none); `out` then holds the
// conversion as far as it goes, empty when there is none.
bool NarrowExactly(unsigned codePage, const wchar_t* wide, String* out);

// The temporary folder's short (8.3) form, taken through the wide queries,
// when its name holds characters that the ANSI code page cannot spell (the
// ANSI query then names a folder that does not exist). Empty when the ANSI
// query spells it exactly, and when the system lacks the wide queries or
// cannot give an ANSI short form.
String TemporaryFolderShortForm();

// The same for the running executable's path, with its file name kept
// long where that can be spelled.
String ExecutableShortForm();

// Clears the attributes (read-only, hidden, system) of the file or folder at
// `path` so that it can be deleted; a link (reparse point) is left as it is,
// since the change would reach what it points to.
void ClearAttributesUnlessLink(const char* path);
