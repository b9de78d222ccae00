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

// 1 when a text field arrives at the server as it was sent; 0 when the
// server's CSV rules would end it early: a double quote, or the field's own
// opening quote, followed by blanks or nothing and then a comma. Such a
// field would shift the later arguments and change what the command acts on.
int IpcFieldTravels(const char* field);

// Builds a command line field by field: the command word first, then each
// argument, every field quoted and written as it is.
class IpcCommandLine {
public:
    explicit IpcCommandLine(const char* word);
    IpcCommandLine& Text(const char* field);
    IpcCommandLine& Number(int64_t value);
    const String& Line() const { return line_; }
    // False once a text field that IpcFieldTravels refuses was added: the
    // line must not be sent.
    bool Travels() const { return travels_; }

private:
    String line_;
    bool travels_ = true;
};

// True when `reply` is a number as the server sends one: an optional "-"
// and 1 to 19 decimal digits, nothing else. Then `value` is its low 32 bits.
// Anything else is no answer, never a 0 that reads as "not there".
bool ReadIpcNumberReply(const char* reply, int32_t* value);

// The text of a "writelog" line, which the server takes whole instead of
// through the CSV rules (a log line may hold anything): everything after the
// command word's closing quote, comma and opening quote, less the final
// quote. The empty text for a line of another shape.
String IpcLogLineText(const char* payload);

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
    IpcWriteLogCommand,   // the elevated client's log lines, written by the server
    IpcGetFolderCommand,  // a special folder of the user's own account
    IpcCommandCount,      // not a command: the number of the above
};

// The command of a word already lower-cased; IpcUnknownCommand for any other.
IpcCommand LookUpIpcCommand(const char* loweredWord);

// The word of a command ("initsession", ...); empty for IpcUnknownCommand.
const char* IpcCommandWord(IpcCommand command);
