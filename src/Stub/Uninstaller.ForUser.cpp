/*
 * Each operation goes to the server over IPC when IpcClientMode is set, and to the matching local
 * call otherwise. Each wrapper takes its local counterpart's arguments plus `idle`. Only the IPC
 * path uses `idle`, except StartProgram, which gets it on both paths. Results pass back unchanged,
 * so IpcNoAnswer from the two existence checks can only come from the IPC path.
 */
#include "Uninstaller.ForUser.h"

#include "../Browser.h"
#include "../Registry.h"
#include "../SourceMark.h"
#include "RegistryUninstaller.h"
#include "SharedTasks.h"
#include "Uninstaller.IpcClient.h"
#include "Uninstaller.State.h"

// In the elevated client of a split run each goes to the server, which runs
// as the user; in any other run this process is the user's own.

int UserKeyExists(int64_t root, const char* keyPath, IdleCallback idle) {
    MARK_SOURCE();
    return IpcClientMode ? IpcKeyExists(root, keyPath, idle) : KeyExists(root, keyPath);
}

int UserDeleteKey(int64_t root, const char* keyPath, IdleCallback idle) {
    MARK_SOURCE();
    return IpcClientMode ? IpcDeleteKey(root, keyPath, idle) : DeleteKey(root, keyPath);
}

int UserDeleteKeyWithSubkeys(int64_t root, const char* keyPath, IdleCallback idle) {
    MARK_SOURCE();
    return IpcClientMode ? IpcDeleteKeyWithSubkeys(root, keyPath, idle)
                         : DeleteKeyWithSubkeys(root, keyPath);
}

int UserValueExists(int64_t root, const char* keyPath, const char* valueName, IdleCallback idle) {
    MARK_SOURCE();
    return IpcClientMode ? IpcValueExists(root, keyPath, valueName, idle)
                         : ValueExists(root, keyPath, valueName);
}

int UserDeleteValue(int64_t root, const char* keyPath, const char* valueName, IdleCallback idle) {
    MARK_SOURCE();
    return IpcClientMode ? IpcDeleteValue(root, keyPath, valueName, idle)
                         : DeleteValue(root, keyPath, valueName);
}

int UserRemoveFileAssociation(const char* extension, const char* programKey, IdleCallback idle) {
    MARK_SOURCE();
    // Scope 0 is passed on both paths, so the client and a run without a server remove the
    // association in the same way.
    return IpcClientMode ? IpcRemoveFileAssociation(extension, programKey, 0, idle)
                         : RemoveFileAssociation(extension, programKey, 0);
}

int UserStartProgram(const char* path, const char* commandLine, int runMode, int runHidden,
                     int waitUntilQuit, IdleCallback idle) {
    MARK_SOURCE();
    // The local StartProgram also gets `idle`, so a wait for the program to quit still calls it
    // when no server is involved.
    if (IpcClientMode)
        return IpcExecuteProgram(path, commandLine, runMode, runHidden, waitUntilQuit, idle);
    return StartProgram(path, commandLine, runMode, runHidden, waitUntilQuit, idle);
}

int UserLaunchDefaultBrowser(const char* address, IdleCallback idle) {
    MARK_SOURCE();
    return IpcClientMode ? IpcLaunchDefaultBrowser(address, idle) : LaunchDefaultBrowser(address);
}

int UserRemoveUninstallEntry(const char* entryName, const char* displayName,
                             const char* displayVersion, IdleCallback idle) {
    MARK_SOURCE();
    // Like the association removal, both paths fix the scope at 0 and differ only in where the
    // registry work runs.
    if (IpcClientMode)
        return IpcRemoveUninstallEntry(entryName, displayName, displayVersion, 0, idle);
    return RemoveUninstallEntry(entryName, displayName, displayVersion, 0);
}
