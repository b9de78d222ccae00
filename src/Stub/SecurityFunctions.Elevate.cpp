// The elevated start alone, so that a test build can stand in for the
// elevation prompt (a declined prompt cannot be produced under Wine).
#include "SecurityFunctions.h"

#include <windows.h>

#include <shellapi.h>

#include "../SourceMark.h"
#include "MiscShared.h"

#ifdef KW_CHECK_32BIT_LAYOUT
static_assert(sizeof(SHELLEXECUTEINFOA) == 60, "SHELLEXECUTEINFOA of a 32-bit process");
#endif

int RunElevated(const char* programPath, const char* parameters, void** process) {
    MARK_SOURCE();
    String program(programPath);
    if (program.IsEmpty()) program = GetExecutablePath();
    SHELLEXECUTEINFOA request = {};
    request.cbSize = sizeof(request);
    // A process handle lets the server notice a client that has gone; the
    // call still does not wait for the program.
    // No box of the shell's on a failure: the caller tells it, or the log.
    request.fMask = SEE_MASK_FLAG_NO_UI | (process ? SEE_MASK_NOCLOSEPROCESS : 0);
    request.hwnd = GetDesktopWindow();
    request.lpVerb = "runas";
    request.lpFile = program.c_str();
    request.lpParameters = parameters;
    request.lpDirectory = nullptr;
    request.nShow = SW_SHOWNORMAL;
    BOOL started = ShellExecuteExA(&request);
    MARK_SOURCE();
    if (process) *process = started ? request.hProcess : nullptr;
    return started ? 1 : 0;
}
