// The driver's decisions that need no system call: which mode a run takes,
// and the fixed messages of its refusals.
#pragma once

#include <stdint.h>

#include "Uninstaller.Data.h"

// True when argument 1 and argument 2 are the two channel arguments of an
// elevated IPC client ("/IPCServerCommand=..." and "/IPCServerResult=...",
// names compared exactly).
bool IsIpcClientArguments(const char* argument1, const char* argument2);

enum RunMode {
    RunModeNormal,              // the whole uninstall in this process
    RunModeServer,              // serve an elevated copy of this executable
    RunModeUnreadable,          // the executable's trailer cannot be read
    RunModeTampered,            // the trailer is neither 0 nor 1
    RunModeRefusedOnAccount,    // rights needed and no split possible here
    RunModeRefusedFromAccount,  // rights needed, yet started as a client
};

struct RunModeInputs {
    TrailerReadResult TrailerResult;
    int32_t Trailer;
    int OSCode;
    int UserIsAdmin;
    const char* Argument1;
    const char* Argument2;
    // Asked only on Windows Vista when the run would become a server.
    int (*UacEnabled)();
};

// The mode of a run from its trailer, system, rights and arguments.
RunMode DecideRunMode(const RunModeInputs& inputs);

// A refusal the driver shows: title, text and icon flags (MB_ICON* values).
struct DriverMessage {
    const char* Title;
    const char* Text;
    unsigned Icon;
};

enum DriverMessageId {
    MessageChannelMutexes,
    MessageUnreadable,
    MessageTampered,
    MessageRefusedOnAccount,
    MessageNoChannelBlocks,
    MessageNoChannelMutexes,
    MessageRefusedFromAccount,
    MessageAnotherInstance,
    MessageNoDataFile,
    MessageCount,  // not a message: the number of those above
};

const DriverMessage& GetDriverMessage(DriverMessageId id);

// The message for a refusing run mode; null for RunModeNormal and
// RunModeServer.
const DriverMessage* MessageForRunMode(RunMode mode);

// The single-instance mutex shared with the installer: in the session's
// local namespace from Windows 2000 on, where namespaces exist.
const char* SingleInstanceMutexName(int osCode);

// Text 17 of the owner check: "$P" replaced by the installing user, then
// "$Q" by the current one, both exactly as written.
String OwnerRefusalText(const char* text17, const char* installedBy, const char* currentUser);
