#include "Uninstaller.IpcServer.h"

#include <windows.h>

#include "../Browser.h"
#include "../Registry.h"
#include "../SourceMark.h"
#include "CSVParser.h"
#include "IPCCommunication.h"
#include "MiscShared.h"
#include "RegistryUninstaller.h"
#include "SharedTasks.h"
#include "Uninstaller.Idle.h"
#include "Uninstaller.IpcClient.h"
#include "Uninstaller.IpcMessage.h"
#include "Uninstaller.State.h"
#include "Uninstaller.Unattended.h"

namespace {

// A field of the parsed line; a missing one reads as the empty text.
String Field(int index) { return GetCsvField(index); }
int64_t Number64(int index) { return TextToInteger(GetCsvField(index).c_str()); }
int32_t Number32(int index) { return TextToInteger32(GetCsvField(index).c_str()); }

String Decimal(int64_t value) {
    String text;
    text.AppendDecimal(value);
    return text;
}

}  // namespace

void ServeIpcMessage(const char* message, bool* started, bool* quit) {
    MARK_SOURCE();
    int32_t id = 0;
    String payload;
    if (!DecodeIpcMessage(message, &id, &payload)) return;
    if (ParseCsvLine(payload.c_str(), ',') == 0) return;
    String word = Field(0);
    LowerCaseBytes(word.Reserve(word.Length()), word.Length());
    MARK_SOURCE();
    String reply;
    switch (LookUpIpcCommand(word.c_str())) {
    case IpcInitSessionCommand:
        *started = true;
        reply = "1";
        break;
    case IpcGetUserNameCommand:
        reply = GetCurrentUserName();
        break;
    case IpcValueExistsCommand:
        reply = Decimal(ValueExists(Number64(1), Field(2).c_str(), Field(3).c_str()));
        break;
    case IpcDeleteValueCommand:
        reply = Decimal(DeleteValue(Number64(1), Field(2).c_str(), Field(3).c_str()));
        break;
    case IpcKeyExistsCommand:
        reply = Decimal(KeyExists(Number64(1), Field(2).c_str()));
        break;
    case IpcDeleteKeyCommand:
        reply = Decimal(DeleteKey(Number64(1), Field(2).c_str()));
        break;
    case IpcDeleteKeyWithSubkeysCommand:
        reply = Decimal(DeleteKeyWithSubkeys(Number64(1), Field(2).c_str()));
        break;
    case IpcRemoveFileAssociationCommand:
        reply = Decimal(RemoveFileAssociation(Field(1).c_str(), Field(2).c_str(), Number32(3)));
        break;
    case IpcExecuteProgramCommand:
        // With the wait flag the reply waits until the program has ended.
        reply = Decimal(StartProgram(Field(1).c_str(), Field(2).c_str(), Number32(3), Number32(4),
                                     Number32(5), WaitIdle));
        break;
    case IpcLaunchDefaultBrowserCommand:
        reply = Decimal(LaunchDefaultBrowser(Field(1).c_str()));
        break;
    case IpcRemoveUninstallEntryCommand:
        reply = Decimal(
            RemoveUninstallEntry(Field(1).c_str(), Field(2).c_str(), Field(3).c_str(), Number32(4)));
        break;
    case IpcQuitServersCommand:
        *quit = true;
        reply = "1";
        break;
    default:
        return;  // an unknown word gets no reply
    }
    MARK_SOURCE();
    // What this process did as the user is logged here: the client sees only
    // the reply.
    LogOperation("for the elevated client:", payload.c_str(), nullptr, reply.c_str());
    IpcWriteResult(reply.c_str(), id, WaitIdle);
}

void RunIpcServerLoop(void* clientProcess) {
    MARK_SOURCE();
    DWORD start = GetTickCount();
    bool started = false;
    bool quit = false;
    while (!quit) {
        MARK_SOURCE();
        String command;
        {
            // Opened before the mutex is tried, which is then held only while
            // the bytes are copied.
            SharedMemoryView block;
            if (block.Open(IpcChannels.CommandName.c_str()) &&
                TryLockMutex(IpcChannels.CommandMutex)) {
                command = block.Read();
                // Cleared before the command runs, so that a long one cannot
                // be picked up twice.
                if (!command.IsEmpty()) block.Write("");
                UnlockMutex(IpcChannels.CommandMutex);
            }
        }
        if (command.IsEmpty()) {
            WaitIdle();
            // A client that has ended (faulted, or was ended) sends nothing
            // more: without this the server would poll for ever and never
            // delete its copy.
            if (clientProcess && WaitForSingleObject(clientProcess, 0) == WAIT_OBJECT_0) quit = true;
        } else {
            ServeIpcMessage(command.c_str(), &started, &quit);
        }
        if (!started && GetTickCount() - start >= 10000) quit = true;
    }
}
