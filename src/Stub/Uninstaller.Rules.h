// The path and command-line rules of the uninstaller; no system calls.
#pragma once

#include "../Text.h"

// `path` with the extension "exe" (any letter case) of its file name replaced
// by `extension`, so that X\uninstall.exe pairs with X\uninstall.dat; folder
// names are never touched. Empty when the file name has no "exe" extension.
String ExeSiblingPath(const char* path, const char* extension);

// `path` without a leading "\\?\" (and "\\?\UNC\" back to "\\").
String StripLongPathPrefix(const char* path);

// Appends a backslash to `path` unless it already ends in one; an empty
// path gets one too.
void EndWithBackslash(String* path);

// The folder part of `path`, up to and including its last backslash; empty
// when it has none.
String FolderOfPath(const char* path);

// The file-name part of `path`, after its last backslash.
String FileNameOfPath(const char* path);

// `folder` + (a backslash unless it ends in one) + "_Uninstall_" + n + "." +
// `extension` ("exe" unless given).
String TemporaryCopyCandidate(const char* folder, uint32_t n, const char* extension = "exe");

// Argument `index` of a command line (0 is the first after the program's own
// name): blanks separate, double quotes group and are removed. An absent
// argument is empty.
String CommandLineArgument(const char* commandLine, int index);

// For "/Name=Value=Rest": the name part is the text before the first "=" (all
// of it without one); the value part lies between the first and second "=".
String ArgumentNamePart(const char* argument);
String ArgumentValuePart(const char* argument);

// The commands that delete a program once it has ended: to the root, a wait
// of about four seconds, then the deletion of `executablePath` and, unless
// null, of `batchPath`; joined by `separator`, without a final one.
String SelfDeletionCommands(const char* separator, const char* executablePath,
                            const char* batchPath);

// The same commands as the command interpreter's parameters: "/C" and the
// commands joined by " & ".
String SelfDeletionParameters(const char* executablePath, const char* batchPath);

// The six lines of the self-deletion batch file, each ending in CR LF. The
// paths must already be in the form the command interpreter reads (see
// PathForInterpreter).
String SelfDeletionBatchText(const char* executablePath, const char* batchPath);

// How the system turns a path into the command interpreter's code page.
struct InterpreterPathConversions {
    // The OEM form of an ANSI text; false when a character has no OEM form.
    bool (*ToOem)(const char* ansi, String* oem);
    // The short (8.3) form of an existing path, in ANSI; empty when none.
    String (*ShortPath)(const char* ansi);
};

// A path as a batch file must spell it: the interpreter reads batch files in
// the OEM code page, while the program's paths are ANSI text. The OEM form
// when every character maps; otherwise the OEM form of the short path, whose
// characters the file system chose to map; the OEM form as far as it goes
// when there is no short path either.
String PathForInterpreter(const char* ansiPath, const InterpreterPathConversions& conversions);
