#include "Uninstaller.IpcClient.h"

#include "../SourceMark.h"
#include "IPCCommunication.h"
#include "Uninstaller.IpcMessage.h"
#include "Uninstaller.State.h"
#include "Uninstaller.Unattended.h"

namespace {

int32_t LastRequestId;
// Whether every call so far got its answer. Once the server has gone,
// nothing more is sent.
enum ServerState { ServerAnswers, ServerGaveNoAnswer, ServerGone };
ServerState Server = ServerAnswers;
// A call is waiting for its reply: a log line that comes meanwhile (from the
// events the wait dispatches) must not start a second one.
bool CallOutstanding;
String PendingLog;

// Puts a message into a channel; 0 when the server has gone.
int WriteMessage(const String& channel, ChannelHandle mutex, const char* payload, int32_t requestId,
                 IdleCallback idle) {
    String message = BuildIpcMessage(requestId, payload);
    return WriteChannelUnderMutex(channel.c_str(), mutex, message.c_str(), idle);
}

// Sends the line and waits for its reply; false when the server has gone.
bool Exchange(const char* line, IdleCallback idle, String* reply) {
    CallOutstanding = true;
    int32_t id = NextIpcRequestId();
    bool answered = IpcSendCommand(line, id, idle) && IpcWaitResult(id, idle, reply);
    CallOutstanding = false;
    if (!answered) Server = ServerGone;
    return answered;
}

// The item a refused or unanswered call was for is logged as not done.
void LogNotDone(const char* why, const IpcCommandLine& command) {
    LogFormat("not done, %s: %s", why, command.Line().c_str());
}

void NotAnswered(const IpcCommandLine& command) {
    LogNotDone("the user's process did not answer", command);
}

bool Call(const IpcCommandLine& command, IdleCallback idle, String* reply) {
    MARK_SOURCE();
    if (!command.Travels()) {
        LogNotDone("a quote before a comma would change it on its way to the user's process",
                   command);
        return false;
    }
    // A command the channel's block cannot hold (one long key path is
    // enough) is never sent: its item fails, and the server, which never saw
    // it, is not taken for gone.
    String line = command.Line();
    size_t length = BuildIpcMessage(LastRequestId + 1, line.c_str()).Length();
    if (length >= ChannelBlockSize) {
        LogFormat("not done, %u bytes are more than the channel to the user's process holds",
                  static_cast<unsigned>(length));
        return false;
    }
    if (Exchange(line.c_str(), idle, reply)) return true;
    NotAnswered(command);
    return false;
}

// An integer result: the reply through the number rule, 32 bits; `failed`
// when there was none or it is not a number (which is no answer either).
int CallNumber(const IpcCommandLine& command, IdleCallback idle, int failed = 0) {
    String reply;
    int32_t value = 0;
    if (!Call(command, idle, &reply)) return failed;
    if (ReadIpcNumberReply(reply.c_str(), &value)) return value;
    // It answered this call, so it has not gone.
    Server = ServerGaveNoAnswer;
    NotAnswered(command);
    return failed;
}

}  // namespace

int32_t NextIpcRequestId() { return ++LastRequestId; }

int IpcSendCommand(const char* commandLine, int32_t requestId, IdleCallback idle) {
    MARK_SOURCE();
    if (!commandLine || !*commandLine) return 0;
    return WriteMessage(IpcChannels.CommandName, IpcChannels.CommandMutex, commandLine, requestId,
                        idle);
}

bool IpcWaitResult(int32_t requestId, IdleCallback idle, String* result) {
    const char* channel = IpcChannels.ResultName.c_str();
    for (;;) {
        MARK_SOURCE();
        bool taken = false;
        String payload;
        {
            // The server writes its answer before it closes the channel, so a
            // channel gone without an answer will never bring one: after
            // "quitservers" the server may close it at once.
            SharedMemoryView block;
            if (!block.Open(channel)) return false;
            if (TryLockMutex(IpcChannels.ResultMutex)) {
                String text = block.Read();
                int32_t id = 0;
                // Another ID's result, or no message at all, stays where it is.
                if (!text.IsEmpty() && DecodeIpcMessage(text.c_str(), &id, &payload) &&
                    id == requestId) {
                    block.Write("");
                    taken = true;
                }
                UnlockMutex(IpcChannels.ResultMutex);
            }
        }
        if (idle) idle();
        if (taken) {
            *result = payload;
            return true;
        }
    }
}

int IpcInitSession(IdleCallback idle) { return CallNumber(IpcCommandLine("initsession"), idle); }

int IpcGetUserName(IdleCallback idle, String* name) {
    return Call(IpcCommandLine("getusername"), idle, name) ? 1 : 0;
}

String IpcGetFolder(int32_t csidl, IdleCallback idle) {
    String folder;
    Call(IpcCommandLine("getfolder").Number(csidl), idle, &folder);
    return folder;
}

int IpcValueExists(int64_t root, const char* keyPath, const char* valueName, IdleCallback idle) {
    return CallNumber(IpcCommandLine("reg_valueexists").Number(root).Text(keyPath).Text(valueName),
                      idle, IpcNoAnswer);
}

int IpcDeleteValue(int64_t root, const char* keyPath, const char* valueName, IdleCallback idle) {
    return CallNumber(IpcCommandLine("reg_deletevalue").Number(root).Text(keyPath).Text(valueName),
                      idle);
}

int IpcKeyExists(int64_t root, const char* keyPath, IdleCallback idle) {
    return CallNumber(IpcCommandLine("reg_keyexists").Number(root).Text(keyPath), idle,
                      IpcNoAnswer);
}

int IpcDeleteKey(int64_t root, const char* keyPath, IdleCallback idle) {
    return CallNumber(IpcCommandLine("reg_deletekey").Number(root).Text(keyPath), idle);
}

int IpcDeleteKeyWithSubkeys(int64_t root, const char* keyPath, IdleCallback idle) {
    return CallNumber(IpcCommandLine("reg_deletekeywithallsub").Number(root).Text(keyPath), idle);
}

int IpcRemoveFileAssociation(const char* extension, const char* programKey, int32_t scope,
                             IdleCallback idle) {
    return CallNumber(
        IpcCommandLine("reg_removeassociatefile").Text(extension).Text(programKey).Number(scope),
        idle);
}

int IpcExecuteProgram(const char* path, const char* commandLine, int32_t runMode, int32_t runHidden,
                      int32_t waitUntilQuit, IdleCallback idle) {
    return CallNumber(IpcCommandLine("executeprogramex")
                          .Text(path)
                          .Text(commandLine)
                          .Number(runMode)
                          .Number(runHidden)
                          .Number(waitUntilQuit),
                      idle);
}

int IpcLaunchDefaultBrowser(const char* address, IdleCallback idle) {
    return CallNumber(IpcCommandLine("launchdefaultbrowser").Text(address), idle);
}

int IpcRemoveUninstallEntry(const char* entryName, const char* displayName,
                            const char* displayVersion, int32_t scope, IdleCallback idle) {
    return CallNumber(IpcCommandLine("reg_removeuninstall")
                          .Text(entryName)
                          .Text(displayName)
                          .Text(displayVersion)
                          .Number(scope),
                      idle);
}

int IpcQuitServers(IdleCallback idle) { return CallNumber(IpcCommandLine("quitservers"), idle); }

void IpcWriteLog(const char* line) {
    MARK_SOURCE();
    // Bounded: a client whose channel never opens, or whose server has
    // gone, keeps no more than this.
    if (PendingLog.Length() + strlen(line) <= 16384) PendingLog.Append(line);
    if (!IpcClientMode || CallOutstanding || Server == ServerGone) return;
    String text = PendingLog;
    PendingLog.Clear();
    String reply;
    // Not through Call: a failure here is not logged, which would come back here.
    Exchange(IpcCommandLine("writelog").Text(text.c_str()).Line().c_str(), WaitIdle, &reply);
}

bool IpcServerWentSilent() { return Server != ServerAnswers; }
