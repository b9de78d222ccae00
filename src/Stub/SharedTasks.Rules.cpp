/*
 * Computes, without system calls, where regsvr32.exe lives and the command lines for registering
 * DLLs and starting programs. RegsvrFolderFor picks a folder source from the OS code,
 * RegsvrFolderFromWindir and RegsvrProgramPath turn a folder into the program's path, and
 * RegsvrParameters with QuotedProgramCommandLine builds its command line.
 */
#include "SharedTasks.Rules.h"

#include "../OSCodes.h"
#include "../SourceMark.h"

RegsvrFolderSource RegsvrFolderFor(int osCode) {
    switch (osCode) {
        case Win95:
        case Win98:
            return RegsvrFolderWindirSystem;
        case WinMe:
            return RegsvrFolderCsidlSystem;
        case WinNT4:
        case Win2000:
        case WinXP:
        case WinServer2003:
        case WinVista:
        case WinServer2008:
        case Win7:
        case WinServer2012:
        case Win8:
            return RegsvrFolderSystemDirectory;
        // Any OS code not listed gives RegsvrFolderNone, so no registration program is looked for.
        default:
            return RegsvrFolderNone;
    }
}

String RegsvrFolderFromWindir(RegsvrFolderSource source, const char* windir) {
    MARK_SOURCE();
    if (source != RegsvrFolderWindirSystem || !windir || !*windir) return String();
    String folder(windir);
    folder.Append("\\system\\");
    return folder;
}

String RegsvrProgramPath(const char* folder) {
    if (!folder || !*folder) return String();
    String path(folder);
    // The check above guarantees at least one character, so Length() - 1 is a valid index;
    // "C:\WINDOWS\SYSTEM32" becomes "C:\WINDOWS\SYSTEM32\regsvr32.exe".
    if (path[path.Length() - 1] != '\\') path.AppendChar('\\');
    path.Append("regsvr32.exe");
    return path;
}

String RegsvrParameters(const char* dllPath, int registerFlag) {
    String parameters;
    // For dllPath C:\a.dll and flag 0 the result is /u /s "C:\a.dll".
    if (registerFlag == 1)
        parameters.Append("/s");
    else if (registerFlag == 0)
        parameters.Append("/u /s");
    else
        return parameters;
    parameters.Append(" \"");
    parameters.Append(dllPath);
    parameters.AppendChar('"');
    return parameters;
}

String QuotedProgramCommandLine(const char* programPath, const char* arguments) {
    return QuotedCommandLine(programPath, arguments);
}

String DirectStartCommandLine(const char* path, const char* commandLine) {
    // Null is handled here, so QuotedProgramCommandLine is never given a null argument list.
    if (!commandLine || !*commandLine) return String();
    return QuotedProgramCommandLine(path, commandLine);
}
