#include "Uninstaller.IpcServer.h"

#include <windows.h>

#include "../Browser.h"
#include "../Registry.h"
#include "../SourceMark.h"
#include "../SpecialFolders.h"
#include "CSVParser.h"
#include "IPCCommunication.h"
#include "MiscShared.h"
#include "RegistryUninstaller.h"
#include "SharedTasks.h"
#include "Uninstaller.Idle.h"
#include "Uninstaller.IpcMessage.h"
#include "Uninstaller.State.h"
#include "Uninstaller.Unattended.h"
#include "UninstallerTasks.Protected.h"

namespace {

// A field of the parsed line, in place (no operation below parses another
// line); a missing one reads as the empty text.
const char* Field(int index) { return CsvFieldText(index); }
int32_t Number32(int index) { return TextToInteger32(CsvFieldText(index)); }

}  // namespace

void ServeIpcMessage(const char* message, bool* started, bool* quit) {
    MARK_SOURCE();
    int32_t id = 0;
    String payload;
    if (!DecodeIpcMessage(message, &id, &payload)) return;
    if (ParseCsvLine(payload.c_str(), ',') == 0) return;
    String word = GetCsvField(0);
    LowerCaseBytes(word.Reserve(word.Length()), word.Length());
    MARK_SOURCE();
    // Every command but the user's name and folder replies with a number.
    int64_t result = 1;
    // The first fields, which most commands take: read once.
    const char* field1 = Field(1);
    const char* field2 = Field(2);
    const char* field3 = Field(3);
    int64_t root = TextToInteger(field1);  // of the registry commands
    IpcCommand command = LookUpIpcCommand(word.c_str());
    switch (command) {
        case IpcInitSessionCommand:
            *started = true;
            break;
        case IpcGetUserNameCommand:
        case IpcGetFolderCommand:
            break;
        case IpcValueExistsCommand:
            result = ValueExists(root, field2, field3);
            break;
        case IpcDeleteValueCommand:
            // The elevated side asks only for what its records allow; the
            // variable guard holds here too, whoever asks.
            result =
                IsProtectedEnvironmentValue(field2, field3) ? 0 : DeleteValue(root, field2, field3);
            break;
        case IpcKeyExistsCommand:
            result = KeyExists(root, field2);
            break;
        case IpcDeleteKeyCommand:
            result = DeleteKey(root, field2);
            break;
        case IpcDeleteKeyWithSubkeysCommand:
            result = DeleteKeyWithSubkeys(root, field2);
            break;
        case IpcRemoveFileAssociationCommand:
            result = RemoveFileAssociation(field1, field2, Number32(3));
            break;
        case IpcExecuteProgramCommand:
            // With the wait flag the reply waits until the program has ended.
            result = StartProgram(field1, field2, Number32(3), Number32(4), Number32(5), WaitIdle);
            break;
        case IpcLaunchDefaultBrowserCommand:
            result = LaunchDefaultBrowser(field1);
            break;
        case IpcRemoveUninstallEntryCommand:
            result = RemoveUninstallEntry(field1, field2, field3, Number32(4));
            break;
        case IpcQuitServersCommand:
            *quit = true;
            break;
        case IpcWriteLogCommand:
            // The elevated client's own lines, written with this process's
            // rights to the log this process was given.
            AppendLogText(IpcLogLineText(payload.c_str()).c_str());
            break;
        default:
            return;  // an unknown word gets no reply
    }
    MARK_SOURCE();
    String reply;
    if (command == IpcGetUserNameCommand)
        reply = GetCurrentUserName();
    else if (command == IpcGetFolderCommand)
        reply = GetSpecialFolderPath(Number32(1));
    else
        reply.AppendDecimal(result);
    // What this process did as the user is logged here: the client sees only
    // the reply.
    if (command != IpcWriteLogCommand)
        LogOperation("for the elevated client:", payload.c_str(), nullptr, reply.c_str());
    String message = BuildIpcMessage(id, reply.c_str());
    WriteChannelUnderMutex(IpcChannels.ResultName.c_str(), IpcChannels.ResultMutex, message.c_str(),
                           WaitIdle);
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
            // A handle that cannot be waited on counts as a client gone.
            if (clientProcess && WaitForSingleObject(clientProcess, 0) != WAIT_TIMEOUT) quit = true;
        } else {
            ServeIpcMessage(command.c_str(), &started, &quit);
        }
        // Without the client's process there is no telling a slow client
        // from one that never came; with it, a living client is waited for
        // however long its start takes (a scan of the new copy, say).
        if (!started && !clientProcess && GetTickCount() - start >= 10000) quit = true;
    }
}
