#include "Uninstaller.Exit.h"

#include <windows.h>

#include <shellapi.h>

#include "../Guards.h"
#include "../ProcessStart.h"
#include "../Registry.h"
#include "../SourceMark.h"
#include "MiscShared.h"
#include "OnErrorUninstaller.h"
#include "SecurityFunctions.h"
#include "Uninstaller.CleanRoom.h"
#include "Uninstaller.Idle.h"
#include "Uninstaller.IpcClient.h"
#include "Uninstaller.Rules.h"
#include "Uninstaller.State.h"
#include "Uninstaller.Unattended.h"

namespace {

bool AnsiToOem(const char* ansi, String* oem) {
    MARK_SOURCE();
    oem->Clear();
    int wideLength = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    if (wideLength <= 0) return false;
    wchar_t* wide = static_cast<wchar_t*>(MemAlloc(BaseHeap, sizeof(wchar_t) * wideLength));
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, wideLength);
    // A look-alike for a letter without an OEM form (an "a" for an "a" with
    // a tilde) would name another path: that counts as no OEM form.
    bool complete = NarrowExactly(CP_OEMCP, wide, oem);
    MemFree(BaseHeap, wide);
    return complete;
}

String ShortPathOf(const char* ansi) { return QueryText(GetShortPathNameA, ansi); }

const InterpreterPathConversions SystemConversions = {AnsiToOem, ShortPathOf};

String EnvironmentValue(const char* name) { return QueryText(GetEnvironmentVariableA, name); }

// Starts the command interpreter hidden with `parameters`, detached before
// Windows 2000, through the shell from then on.
void StartInterpreterHidden(const String& parameters) {
    MARK_SOURCE();
    String interpreter = EnvironmentValue("comspec");
    if (OSCode < Win2000) {
        String commandLine = QuotedCommandLine(interpreter.c_str(), parameters.c_str());
        ProcessGuard started(
            StartProcess(nullptr, commandLine.c_str(), nullptr, SW_HIDE, StartDetached));
        if (started.IsValid()) return;
        MARK_SOURCE();
        ShellExecuteA(nullptr, nullptr, interpreter.c_str(), parameters.c_str(), nullptr, SW_HIDE);
        return;
    }
    ShellExecuteA(nullptr, "open", interpreter.c_str(), parameters.c_str(), "", SW_HIDE);
}

// The interpreter's parameters that run the batch file. An elevated process
// (Vista and later) must not run a file that a process without elevation can
// change while the interpreter reads it line by line: the same commands go
// on the interpreter's command line instead.
String InterpreterParameters(const char* executablePath, const char* batchPath) {
    if (IsProcessElevated()) return SelfDeletionParameters(executablePath, batchPath);
    String parameters("/C \"");
    parameters.Append(batchPath);
    parameters.AppendChar('"');
    return parameters;
}

}  // namespace

int WriteSelfDeletionBatch(const char* executablePath, const char* batchPath) {
    MARK_SOURCE();
    FileGuard file(CreateFileA(batchPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) {
        MARK_SOURCE();
        file.Reset(CreateFileA(batchPath, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) return 0;
        SetEndOfFile(file.Get());
    }
    // The batch file exists now, so both paths have short forms if needed.
    MARK_SOURCE();
    String exe = PathForInterpreter(executablePath, SystemConversions);
    String bat = PathForInterpreter(batchPath, SystemConversions);
    String text = SelfDeletionBatchText(exe.c_str(), bat.c_str());
    DWORD written = 0;
    MARK_SOURCE();
    if (!WriteFile(file.Get(), text.c_str(), static_cast<DWORD>(text.Length()), &written, nullptr))
        return 0;
    return written == text.Length() ? 1 : 0;
}

void EndUninstaller() {
    MARK_SOURCE();
    String executable = GetExecutablePath();
    String batch = ExeSiblingPath(executable.c_str(), "bat");
    // Without an "exe" extension there is no batch name that could not be the
    // executable itself; the copy then stays, as when the file cannot be made.
    // A clean room needs none: it goes as a whole.
    bool written = !CleanRoomRun && !batch.IsEmpty() &&
                   WriteSelfDeletionBatch(executable.c_str(), batch.c_str());
    MARK_SOURCE();
    if (IpcClientMode) IpcQuitServers(WaitIdle);
    MARK_SOURCE();
    if (CleanRoomRun) RemoveCleanRoomLater(executable.c_str());
    // In a split run the server, which runs as the user, starts the
    // interpreter on the batch file once this process has told it to quit.
    if (written && !IpcClientMode)
        StartInterpreterHidden(InterpreterParameters(executable.c_str(), batch.c_str()));
    NotifyAssociationsChanged();
    MARK_SOURCE();
    char file[64];
    int line = CurrentSourceName(file, sizeof(file));
    CheckHeaps(file, line);
    ShutDownProcess();
}

void EndRun(const char* dataFilePath) {
    MARK_SOURCE();
    // An empty data file stays: only a file with content is the copy's.
    if (dataFilePath && *dataFilePath && QueryFileSize(dataFilePath) > 0) DeleteFileA(dataFilePath);
    LogOutcome("this process ends: ");
    EndUninstaller();
}

void ShutDownProcess() {
    MARK_SOURCE();
    if (DefaultFont) DeleteObject(DefaultFont);
    DefaultFont = nullptr;
    ExitProcess(ProcessExitCode());
}
