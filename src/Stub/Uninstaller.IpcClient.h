// The elevated client's side of a split run: commands sent to the server,
// which runs them as the user who started the uninstaller.
#pragma once

#include <stdint.h>

#include "../Text.h"
#include "Uninstaller.Idle.h"

// The next request ID (the first is 1).
int32_t NextIpcRequestId();

// Writes the command into the command channel once its mutex is free,
// calling `idle` after every try. 1 when written; 0 for an empty line, or
// when the server's channel is gone.
int IpcSendCommand(const char* commandLine, int32_t requestId, IdleCallback idle);

// Waits for the result of that ID, taking it out of the result channel. The
// empty text when the server has gone (its result channel no longer exists):
// a busy server is waited for, a vanished one is not.
String IpcWaitResult(int32_t requestId, IdleCallback idle);

// The client calls; each returns what the server answered, or 0 (the empty
// text) when nothing could be sent or the server has gone.
int IpcInitSession(IdleCallback idle);
String IpcGetUserName(IdleCallback idle);
String IpcGetFolder(int32_t csidl, IdleCallback idle);
int IpcValueExists(int64_t root, const char* keyPath, const char* valueName, IdleCallback idle);
int IpcDeleteValue(int64_t root, const char* keyPath, const char* valueName, IdleCallback idle);
int IpcKeyExists(int64_t root, const char* keyPath, IdleCallback idle);
int IpcDeleteKey(int64_t root, const char* keyPath, IdleCallback idle);
int IpcDeleteKeyWithSubkeys(int64_t root, const char* keyPath, IdleCallback idle);
int IpcRemoveFileAssociation(const char* extension, const char* programKey, int32_t scope,
                             IdleCallback idle);
int IpcExecuteProgram(const char* path, const char* commandLine, int32_t runMode, int32_t runHidden,
                      int32_t waitUntilQuit, IdleCallback idle);
int IpcLaunchDefaultBrowser(const char* address, IdleCallback idle);
int IpcRemoveUninstallEntry(const char* entryName, const char* displayName,
                            const char* displayVersion, int32_t scope, IdleCallback idle);
int IpcQuitServers(IdleCallback idle);
