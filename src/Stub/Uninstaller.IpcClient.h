// The elevated client's side of a split run: commands sent to the server,
// which runs them as the user who started the uninstaller.
#pragma once

#include <stdint.h>

#include "../Text.h"
#include "Uninstaller.Idle.h"

// The next request ID (the first is 1).
int32_t NextIpcRequestId();

// Writes the command into the command channel once its mutex is free,
// calling `idle` after every try. 1 when written; 0 for an empty line, a
// message longer than the channel's block, or when the server's channel is
// gone.
int IpcSendCommand(const char* commandLine, int32_t requestId, IdleCallback idle);

// Waits for the result of that ID, taking it out of the result channel into
// `result`. False, with `result` unchanged, when the server has gone (its
// result channel no longer exists): a busy server is waited for, a vanished
// one is not.
bool IpcWaitResult(int32_t requestId, IdleCallback idle, String* result);

// The client calls; each returns what the server answered. A call whose
// line cannot travel through the CSV rules (IpcFieldTravels) is not sent; a
// call that gets no answer (the server has gone, or the reply is not a
// number) marks the server as silent. Both are logged, and then the call
// returns 0, or IpcNoAnswer where a 0 would mean "not there".
const int IpcNoAnswer = -1;
int IpcInitSession(IdleCallback idle);
// 1 and the server's reply in `name` when it answered; 0 otherwise.
int IpcGetUserName(IdleCallback idle, String* name);
// The folder of that CSIDL of the user's own account; empty when the server
// has none or gave no answer.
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

// Hands a finished log line (its stamp and line end included) to the server,
// which appends it to the log with the user's rights: the client never opens
// the file that the user's side named. Lines that come while a call waits,
// or before the channel is open, are kept (up to 16 KB) and go with the
// next. Nothing is logged about the line itself.
void IpcWriteLog(const char* line);

// True once a call has got no answer: the user's part of the run is
// incomplete and the run has failed.
bool IpcServerWentSilent();
