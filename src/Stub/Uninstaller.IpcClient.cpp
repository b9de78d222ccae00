#include "Uninstaller.IpcClient.h"

#include "../SourceMark.h"
#include "IPCCommunication.h"
#include "Uninstaller.IpcMessage.h"
#include "Uninstaller.State.h"

namespace {

int32_t LastRequestId;

// Puts a message into a channel; 0 when the server has gone.
int WriteMessage(const String& channel, ChannelHandle mutex, const char* payload, int32_t requestId,
                 IdleCallback idle) {
    String message = BuildIpcMessage(requestId, payload);
    return WriteChannelUnderMutex(channel.c_str(), mutex, message.c_str(), idle);
}

String Call(const IpcCommandLine& command, IdleCallback idle) {
    MARK_SOURCE();
    int32_t id = NextIpcRequestId();
    if (!IpcSendCommand(command.Line().c_str(), id, idle)) return String();
    return IpcWaitResult(id, idle);
}

// An integer result: the text through the number rule, 32 bits.
int CallNumber(const IpcCommandLine& command, IdleCallback idle) {
    return TextToInteger32(Call(command, idle).c_str());
}

}  // namespace

int32_t NextIpcRequestId() { return ++LastRequestId; }

int IpcSendCommand(const char* commandLine, int32_t requestId, IdleCallback idle) {
    MARK_SOURCE();
    if (!commandLine || !*commandLine) return 0;
    return WriteMessage(IpcChannels.CommandName, IpcChannels.CommandMutex, commandLine, requestId,
                        idle);
}

String IpcWaitResult(int32_t requestId, IdleCallback idle) {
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
            if (!block.Open(channel)) return String();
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
        if (taken) return payload;
    }
}

int IpcInitSession(IdleCallback idle) { return CallNumber(IpcCommandLine("initsession"), idle); }

String IpcGetUserName(IdleCallback idle) { return Call(IpcCommandLine("getusername"), idle); }

String IpcGetFolder(int32_t csidl, IdleCallback idle) {
    return Call(IpcCommandLine("getfolder").Number(csidl), idle);
}

int IpcValueExists(int64_t root, const char* keyPath, const char* valueName, IdleCallback idle) {
    return CallNumber(IpcCommandLine("reg_valueexists").Number(root).Text(keyPath).Text(valueName),
                      idle);
}

int IpcDeleteValue(int64_t root, const char* keyPath, const char* valueName, IdleCallback idle) {
    return CallNumber(IpcCommandLine("reg_deletevalue").Number(root).Text(keyPath).Text(valueName),
                      idle);
}

int IpcKeyExists(int64_t root, const char* keyPath, IdleCallback idle) {
    return CallNumber(IpcCommandLine("reg_keyexists").Number(root).Text(keyPath), idle);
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
