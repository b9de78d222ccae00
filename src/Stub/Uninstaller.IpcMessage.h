// The messages between an IPC server and its elevated client, and the
// command lines they carry; no system calls.
//
// A message is "$QRV_IPC$|" + request ID + "|" + payload. A command line is
// CSV with every field in double quotes, joined by ","; integers are the
// decimal text of their signed 64-bit value.
#pragma once

#include <stdint.h>

#include "../Text.h"

// "$QRV_IPC$|" + the ID in decimal + "|" + `payload`.
String BuildIpcMessage(int32_t requestId, const char* payload);

// True when `text` is a message: its first 9 characters are the marker and
// it holds two "|". Then `requestId` is the text between the first and the
// second "|" read as a number (0 when empty), and `payload` everything after
// the second; characters between the marker and the first "|" are not read.
bool DecodeIpcMessage(const char* text, int32_t* requestId, String* payload);

// Builds a command line field by field: the command word first, then each
// argument, every field quoted and written as it is.
class IpcCommandLine {
public:
    explicit IpcCommandLine(const char* word);
    IpcCommandLine& Text(const char* field);
    IpcCommandLine& Number(int64_t value);
    const String& Line() const { return line_; }

private:
    String line_;
};

// The server's commands.
enum IpcCommand {
    IpcUnknownCommand,
    IpcInitSessionCommand,
    IpcGetUserNameCommand,
    IpcValueExistsCommand,
    IpcDeleteValueCommand,
    IpcKeyExistsCommand,
    IpcDeleteKeyCommand,
    IpcDeleteKeyWithSubkeysCommand,
    IpcRemoveFileAssociationCommand,
    IpcExecuteProgramCommand,
    IpcLaunchDefaultBrowserCommand,
    IpcRemoveUninstallEntryCommand,
    IpcQuitServersCommand,
    IpcGetFolderCommand,
    IpcCommandCount,  // not a command: the number of the above
};

// The command of a word already lower-cased; IpcUnknownCommand for any other.
IpcCommand LookUpIpcCommand(const char* loweredWord);

// The word of a command ("initsession", ...); empty for IpcUnknownCommand.
const char* IpcCommandWord(IpcCommand command);
