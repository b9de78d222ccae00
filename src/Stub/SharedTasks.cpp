// The system tasks of the engine and the IPC server: program starts, DLL
// unregistration, the restart. The command lines and folders come from
// SharedTasks.Rules.cpp.
#include "SharedTasks.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "MiscShared.h"
#include "SharedTasks.Rules.h"
#include "Uninstaller.Rules.h"
#include "../Guards.h"
#include "../LateBinding.h"
#include "../OSCodes.h"
#include "../ProcessStart.h"
#include "../SourceMark.h"
#include "../SpecialFolders.h"

#ifdef KW_CHECK_32BIT_LAYOUT
static_assert(sizeof(SHELLEXECUTEINFOA) == 60, "SHELLEXECUTEINFOA of a 32-bit process");
#endif

namespace {

typedef HRESULT(WINAPI* CoInitializeExFn)(void*, DWORD);
typedef void(WINAPI* CoUninitializeFn)();

// Null for a path without a folder: an empty working folder would make the
// start fail, the current one is the better guess.
const char* FolderOrNull(const String& folder) {
    return folder.IsEmpty() ? nullptr : folder.c_str();
}

// Calls `idle`, then looks whether the process has ended, until it has. A
// missing handle (the shell handed the file to a program already running)
// and a handle the system cannot wait on count as ended, so the wait always
// ends where the program does.
void WaitForProcessEnd(HANDLE process, IdleCallback idle) {
    MARK_SOURCE();
    for (;;) {
        if (idle) idle();
        if (!process || WaitForSingleObject(process, 0) != WAIT_TIMEOUT) return;
    }
}

// COM for the shell's request, from Ole32.dll by name: CoInitializeEx is
// missing from Windows 95 without DCOM, where start-up's CoInitialize has
// already given the thread its apartment.
class ShellComScope {
public:
    ShellComScope() : ole_(LoadSystemLibrary("Ole32.dll")) {
        MARK_SOURCE();
        CoInitializeExFn initialize = LookUpFunction<CoInitializeExFn>(ole_, "CoInitializeEx");
        uninitialize_ = LookUpFunction<CoUninitializeFn>(ole_, "CoUninitialize");
        // Only a successful call (S_FALSE included) is balanced: a thread
        // already in another apartment keeps its COM as it was.
        initialized_ =
            initialize && uninitialize_ &&
            SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    }
    ShellComScope(const ShellComScope&) = delete;
    ShellComScope& operator=(const ShellComScope&) = delete;
    // The library goes only after COM is left, which it serves.
    ~ShellComScope() {
        if (initialized_) uninitialize_();
        if (ole_) FreeLibrary(ole_);
    }

private:
    HMODULE ole_;
    CoUninitializeFn uninitialize_ = nullptr;
    bool initialized_ = false;
};

int StartThroughShell(const char* path, const char* commandLine, int runHidden, int waitUntilQuit,
                      IdleCallback idle) {
    MARK_SOURCE();
    String folder = FolderOfPath(path);
    SHELLEXECUTEINFOA request = {};
    request.cbSize = sizeof(request);
    // The engine reports no failed item, so the shell must not either: its
    // "file not found" box would hold an unattended run for ever.
    request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    request.hwnd = nullptr;
    request.lpVerb = nullptr;  // the file's default action
    request.lpFile = path;
    request.lpParameters = commandLine;
    request.lpDirectory = FolderOrNull(folder);
    request.nShow = runHidden == 1 ? SW_HIDE : SW_SHOW;
    ShellComScope com;
    MARK_SOURCE();
    BOOL started = ShellExecuteExA(&request);
    ProcessGuard process(started ? request.hProcess : nullptr);
    MARK_SOURCE();
    if (started && waitUntilQuit == 1) WaitForProcessEnd(process.Get(), idle);
    return started ? 1 : 0;
}

int StartDirectly(const char* path, const char* commandLine, int runHidden, int waitUntilQuit,
                  IdleCallback idle) {
    MARK_SOURCE();
    String folder = FolderOfPath(path);
    String line = DirectStartCommandLine(path, commandLine);
    MARK_SOURCE();
    ProcessGuard process(StartProcess(path, line.c_str(), FolderOrNull(folder),
                                      runHidden == 1 ? SW_HIDE : SW_SHOW, StartAsThisProcess));
    if (!process.IsValid()) return 0;
    if (waitUntilQuit == 1) WaitForProcessEnd(process.Get(), idle);
    return 1;
}

String RegsvrFolder() {
    MARK_SOURCE();
    RegsvrFolderSource source = RegsvrFolderFor(OSCode);
    switch (source) {
        case RegsvrFolderWindirSystem:
            return RegsvrFolderFromWindir(source,
                                          QueryText(GetEnvironmentVariableA, "windir").c_str());
        case RegsvrFolderCsidlSystem:
            return GetSpecialFolderPath(CSIDL_SYSTEM);
        case RegsvrFolderSystemDirectory: {
            char folder[MAX_PATH + 1];
            UINT length = GetSystemDirectoryA(folder, MAX_PATH);
            if (length == 0 || length >= MAX_PATH) return String();
            return String(folder, length);
        }
        default:
            return String();
    }
}

}  // namespace

int StartProgram(const char* path, const char* commandLine, int runMode, int runHidden,
                 int waitUntilQuit, IdleCallback idle) {
    MARK_SOURCE();
    if (!path || !*path) return 0;
    if (!commandLine) commandLine = "";
    if (runMode == 1) return StartThroughShell(path, commandLine, runHidden, waitUntilQuit, idle);
    if (runMode == 0) return StartDirectly(path, commandLine, runHidden, waitUntilQuit, idle);
    return 0;
}

int RegisterDll(const char* dllPath, int registerFlag, IdleCallback idle) {
    MARK_SOURCE();
    if (!dllPath || !*dllPath) return 0;
    String program = RegsvrProgramPath(RegsvrFolder().c_str());
    MARK_SOURCE();
    // Missing, a folder, or empty: nothing that could run.
    if (program.IsEmpty() || QueryFileSize(program.c_str()) <= 0) return 0;
    MARK_SOURCE();
    String parameters = RegsvrParameters(dllPath, registerFlag);
    if (parameters.IsEmpty()) return 0;
    String line = QuotedProgramCommandLine(program.c_str(), parameters.c_str());
    MARK_SOURCE();
    ProcessGuard process(
        StartProcess(program.c_str(), line.c_str(), nullptr, SW_SHOWNORMAL, StartPlain));
    if (!process.IsValid()) return 0;
    MARK_SOURCE();
    // A handle the system cannot wait on ends the wait; the exit code then
    // decides, and STILL_ACTIVE is not 0.
    while (WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT) {
        if (idle)
            idle();
        else
            Sleep(1);
    }
    MARK_SOURCE();
    DWORD exitCode = 1;
    if (!GetExitCodeProcess(process.Get(), &exitCode)) return 0;
    return exitCode == 0 ? 1 : 0;
}
