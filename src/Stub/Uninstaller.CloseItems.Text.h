// The text rules of the close-items check: the warning's lines and body, the
// window-matching mode, and the name comparison of the window and process
// searches. No system calls.
#pragma once

#include <stdint.h>

#include "../Text.h"

// Appends the warning's line for a present item of `type` (a CloseItemType:
// mutex, window or process) to `lines`: `lineText` with every "$P" replaced
// by `name`, the exact "$P" for mutexes and windows, "$P" in any letter case
// for processes. Lines are joined without a separator of their own; another
// type appends nothing.
void AppendCloseItemLine(String& lines, int32_t type, const char* lineText, const char* name);

// The warning's text: `bodyText` with every "$P" in any letter case replaced
// by the joined lines.
String CloseItemsWarningBody(const char* bodyText, const char* lines);

// The FindMatchingWindow mode (0 whole title, 1 part of it) for a window item
// whose MatchExactly is `matchExactly`, after the items before it left
// `previousMode`: 0 asks for the substring search, 1 for the exact one, any
// other value keeps the previous mode.
int NextWindowMatchMode(int previousMode, int32_t matchExactly);

// `text` as the searches compare it: lower-cased with the program's rules,
// then without spaces at both ends.
String NormalizedName(const char* text);

// The title test of the window search, on normalised texts: mode 0 equality,
// mode 1 `name` somewhere in `title` (never when either is empty); any other
// mode matches nothing.
bool TitleMatches(const String& title, const String& name, int mode);

// The text after the last "\" or "/" of `path`; all of it without either.
const char* FilePartOfPath(const char* path);
