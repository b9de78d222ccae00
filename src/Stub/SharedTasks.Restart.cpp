// The restart alone, so that a test build can stand in for it: a restart
// that Windows accepts cannot be made under Wine without ending the test.
#include "SharedTasks.h"

#include <windows.h>

#include "../Guards.h"
#include "../SourceMark.h"

#ifdef KW_CHECK_32BIT_LAYOUT
static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA");
#endif

int RestartComputer(int force) {
    MARK_SOURCE();
    UINT flags = EWX_REBOOT | (force == 1 ? EWX_FORCE : 0);
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    // A failed query leaves the platform 0: the request goes out without the
    // privilege, and the system refuses it if it needed one.
    GetVersionExA(&version);
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        MARK_SOURCE();
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
            return 1;
        }
        TokenGuard tokenOwner(token);
        MARK_SOURCE();
        TOKEN_PRIVILEGES privileges = {};
        if (!LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege",
                                   &privileges.Privileges[0].Luid)) {
            return 2;
        }
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        MARK_SOURCE();
        // Success here does not mean the privilege is held (the system says
        // so only through the last error); a user without it is told by the
        // refused request below.
        if (!AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr)) return 3;
    }
    MARK_SOURCE();
    if (!ExitWindowsEx(flags, 0)) return 4;
    return 0;
}
