// The named-mutex probe of IPCCommunication, on its own until that module
// holds it.
#include <windows.h>

#include "../Guards.h"
#include "../SourceMark.h"
#include "IPCCommunication.h"

int MutexExists(const char* name) {
    MARK_SOURCE();
    MutexGuard mutex(OpenMutexA(SYNCHRONIZE, FALSE, name));
    if (mutex.IsValid()) return 1;
    // Another account's or an elevated program's mutex refuses SYNCHRONIZE
    // access, but it exists.
    return GetLastError() == ERROR_ACCESS_DENIED ? 1 : 0;
}
