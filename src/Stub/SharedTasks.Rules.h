// The command lines and program locations of the shared system tasks
// (program start, DLL registration); no system calls.
#pragma once

#include "../Text.h"

// Where the registration program regsvr32.exe lives, by OS code.
enum RegsvrFolderSource {
    RegsvrFolderNone,          // unknown system: nothing is started
    RegsvrFolderWindirSystem,  // Windows 95 and 98: %windir% + "\system\"
    RegsvrFolderCsidlSystem,   // Windows Me: CSIDL_SYSTEM
    // The NT family, NT 4.0 on: GetSystemDirectoryA. An elevated process's
    // environment holds the user's own variables ("windir" among them), so
    // no program it starts is found through it.
    RegsvrFolderSystemDirectory,
};

RegsvrFolderSource RegsvrFolderFor(int osCode);

// For the windir source: `windir` followed by "\system\"; the empty text for
// the other sources or an empty windir
// (so that no folder on the current drive's root is taken for the system's).
String RegsvrFolderFromWindir(RegsvrFolderSource source, const char* windir);

// `folder` with a backslash added unless it ends in one, then
// "regsvr32.exe"; the empty text for an empty folder.
String RegsvrProgramPath(const char* folder);

// "/s" (register 1) or "/u /s" (register 0), a blank and the DLL path in
// double quotes; the empty text for any other `registerFlag`, which starts
// nothing.
String RegsvrParameters(const char* dllPath, int registerFlag);

// The program path in double quotes, a blank and `arguments`: the
// registration program's command line.
String QuotedProgramCommandLine(const char* programPath, const char* arguments);

// The command line of a directly created program: the path in double quotes,
// a blank and `commandLine`, so that the program sees its own path first; an
// empty command line stays empty.
String DirectStartCommandLine(const char* path, const char* commandLine);
