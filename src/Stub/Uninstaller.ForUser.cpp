#include "Uninstaller.ForUser.h"

#include "../Browser.h"
#include "../Registry.h"
#include "../SourceMark.h"
#include "RegistryUninstaller.h"
#include "SharedTasks.h"

// In a run of one process, the user's operations are this process's own.

int UserKeyExists(int64_t root, const char* keyPath, IdleCallback) {
    MARK_SOURCE();
    return KeyExists(root, keyPath);
}

int UserDeleteKey(int64_t root, const char* keyPath, IdleCallback) {
    MARK_SOURCE();
    return DeleteKey(root, keyPath);
}

int UserDeleteKeyWithSubkeys(int64_t root, const char* keyPath, IdleCallback) {
    MARK_SOURCE();
    return DeleteKeyWithSubkeys(root, keyPath);
}

int UserValueExists(int64_t root, const char* keyPath, const char* valueName, IdleCallback) {
    MARK_SOURCE();
    return ValueExists(root, keyPath, valueName);
}

int UserDeleteValue(int64_t root, const char* keyPath, const char* valueName, IdleCallback) {
    MARK_SOURCE();
    return DeleteValue(root, keyPath, valueName);
}

int UserRemoveFileAssociation(const char* extension, const char* programKey, IdleCallback) {
    MARK_SOURCE();
    return RemoveFileAssociation(extension, programKey, 0);
}

int UserStartProgram(const char* path, const char* commandLine, int runMode, int runHidden,
                     int waitUntilQuit, IdleCallback idle) {
    MARK_SOURCE();
    return StartProgram(path, commandLine, runMode, runHidden, waitUntilQuit, idle);
}

int UserLaunchDefaultBrowser(const char* address, IdleCallback) {
    MARK_SOURCE();
    return LaunchDefaultBrowser(address);
}

int UserRemoveUninstallEntry(const char* entryName, const char* displayName,
                             const char* displayVersion, IdleCallback) {
    MARK_SOURCE();
    return RemoveUninstallEntry(entryName, displayName, displayVersion, 0);
}
