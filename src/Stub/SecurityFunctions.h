// Administrative rights, User Account Control, the elevated start and the
// unique names of the IPC channels. Nothing here shows a message.
#pragma once

#include <stdint.h>

#include "../Text.h"

// 1 when the current process may manage services (the service manager opens
// with 0xF000F), else 0, also when the open fails for any reason.
int HasAdministratorRights();

// 1 when the value "EnableLUA" of the machine's System policies key exists
// and reads as a non-zero integer, else 0.
int IsUacEnabled();

// Starts `programPath` (the running executable when empty) with "runas" and
// `parameters`. Non-zero when the system started it; 0 when it could not or
// the user declined the elevation prompt. When `process` is given and the
// start succeeded, it receives the new process's handle (owned by the
// caller), or null when the system gave none.
int RunElevated(const char* programPath, const char* parameters, void** process = nullptr);

// 1 when the process runs with an elevated token (Windows Vista and later);
// 0 otherwise, also when the system cannot tell.
int IsProcessElevated();

// A GUID text of 38 characters, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
// Never fails: without the GUID functions, from pseudo-random numbers.
String NewGuidString();

// The pseudo-random form: 16 pairs of upper-case hexadecimal digits, each of
// a number drawn by `next` (which returns 0 to 128) plus 16, in the GUID
// layout. Pure.
String PseudoRandomGuidString(uint32_t (*next)(void* state), void* state);
