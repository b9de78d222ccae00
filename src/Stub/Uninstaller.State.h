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

// Late-bound system functions and libraries, filled by start-up; any of them
// may be null on systems that lack it, and every user falls back.
typedef BOOL(WINAPI* InitializeSecurityDescriptorFn)(PSECURITY_DESCRIPTOR, DWORD);
typedef BOOL(WINAPI* SetSecurityDescriptorDaclFn)(PSECURITY_DESCRIPTOR, BOOL, PACL, BOOL);
typedef HRESULT(WINAPI* CoCreateGuidFn)(GUID*);
typedef int(WINAPI* StringFromGUID2Fn)(REFGUID, wchar_t*, int);
struct LateBoundTable {
    InitializeSecurityDescriptorFn InitializeSecurityDescriptor;
    SetSecurityDescriptorDaclFn SetSecurityDescriptorDacl;
    CoCreateGuidFn CoCreateGuid;
    StringFromGUID2Fn StringFromGUID2;
    HMODULE Shell32;
    HMODULE Kernel32;
    HMODULE Ntdll;
    int ChannelIsNTFamily;  // the NT-family flag the shared-memory channel uses
};
extern LateBoundTable LateBound;

// The two channels of a split run: their names (from the command line in the
// client, made by the server) and this process's handles of their mutexes.
struct IpcChannelState {
    String CommandName;
    String ResultName;
    ChannelHandle CommandMutex;
    ChannelHandle ResultMutex;
};
extern IpcChannelState IpcChannels;
