// The process-wide state that every module of the uninstaller reads: set up
// once by the start-up sequence and kept until the process exits.
#pragma once

#include <windows.h>

#include "../LateBinding.h"
#include "../OSCodes.h"
#include "../Text.h"
#include "IPCCommunication.h"

// 1 when the process has administrative rights (always 1 on the 9x family).
extern int UserIsAdmin;
// 1 in the elevated IPC client.
extern int IpcClientMode;
// The default font of every control the program creates.
extern HFONT DefaultFont;

// The two channels of a split run: their names (from the command line in the
// client, made by the server) and this process's handles of their mutexes.
struct IpcChannelState {
    String CommandName;
    String ResultName;
    ChannelHandle CommandMutex;
    ChannelHandle ResultMutex;
};
extern IpcChannelState IpcChannels;
