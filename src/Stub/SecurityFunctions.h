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

// Reads one class of this process's token information (a
// TOKEN_INFORMATION_CLASS) into `buffer`; false when the token cannot be
// opened or read, and where the system lacks the call (Windows 95).
bool ReadOwnToken(int informationClass, void* buffer, uint32_t size);

// A GUID text of 38 characters, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
// Never fails: without the GUID functions, from pseudo-random numbers.
String NewGuidString();

// The pseudo-random form: 16 pairs of upper-case hexadecimal digits, each of
// a number drawn by `next` (which returns 0 to 128) plus 16, in the GUID
// layout. Pure.
String PseudoRandomGuidString(uint32_t (*next)(void* state), void* state);

// Rights on a file or folder that let their holder change what it holds or
// who may: write or add (data, files, subfolders), delete it or its entries,
// change its access list or owner, and the generic forms that include them.
const uint32_t RightsToChangeContents = 0x500D0046u;
// Rights on a folder above that let their holder move or replace what lies
// below it: delete it or its entries, change its access list or owner.
const uint32_t RightsToMoveEntries = 0x100D0040u;

// 1 when the self-relative security descriptor `descriptor` (`size` bytes,
// as GetFileSecurityA returns it) grants none of `rights` to anyone but
// SYSTEM, Administrators and the system's services, and its owner is one of
// those; 0 otherwise, also for an absent (null) access list, an entry that
// cannot be read and anything malformed. Entries that deny are not read: they
// only take away. Pure.
int SecurityDescriptorIsAdminOnly(const unsigned char* descriptor, size_t size, uint32_t rights);

// 1 when non-administrators can change neither `executable` nor `dataFile`,
// nor their folder's entries, nor move any folder above it: the source that
// an elevated process may copy and trust. 0 when that cannot be shown.
// Alone in its file, so that a test build can answer it.
int IsAdminOnlySource(const char* executable, const char* dataFile);
