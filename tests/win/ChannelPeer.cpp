// The other side of a channel for ChannelTest: opens the mutex as the
// elevated client does, holds it, says so in the block, and lets go when the
// block asks it to.
//
// Usage: channel_peer BLOCK MUTEX. Exit code 0 when everything went as
// planned, otherwise the number of the stage that failed.
#include <windows.h>

#include <string.h>

#include "IPCCommunication.h"

namespace {

// Polls about once a millisecond, as both sides of the channel do.
bool WaitForText(const char* block, const char* text) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 20000; Sleep(1)) {
        if (ReadSharedMemory(block).Equals(text)) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 1;
    const char* block = argv[1];
    const char* name = argv[2];
    ChannelHandle mutex = OpenSharedMutex(name);
    if (!mutex) return 2;
    DWORD start = GetTickCount();
    while (!TryLockMutex(mutex)) {
        if (GetTickCount() - start > 20000) return 3;
        Sleep(1);
    }
    // Full access from another process is what the null DACL grants.
    HANDLE full = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
    if (full) CloseHandle(full);
    if (!WriteSharedMemory(block, full ? "held, full access" : "held")) return 4;
    if (!WaitForText(block, "release")) return 5;
    if (!UnlockMutex(mutex)) return 6;
    if (!WriteSharedMemory(block, "released")) return 7;
    return CloseSharedMutex(mutex) ? 0 : 8;
}
