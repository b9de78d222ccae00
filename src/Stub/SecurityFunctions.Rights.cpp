// The administrator test on its own, so that a test build can link a
// stand-in for it: nothing else of the program is in this file.
#include <windows.h>

#include "../Guards.h"
#include "../SourceMark.h"
#include "SecurityFunctions.h"

namespace {

// STANDARD_RIGHTS_REQUIRED with connect, create, enumerate and lock: enough
// to tell an administrator, less than SC_MANAGER_ALL_ACCESS.
const DWORD ServiceManagerRights = 0xF000F;

}  // namespace

int HasAdministratorRights() {
    MARK_SOURCE();
    ServiceGuard manager(OpenSCManagerA(nullptr, nullptr, ServiceManagerRights));
    // A handle read as a signed 32-bit number must be positive.
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(manager.Get())) > 0 ? 1 : 0;
}
