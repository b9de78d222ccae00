#include "Uninstaller.Unattended.h"

#include <windows.h>

#include "../Guards.h"
#include "../SourceMark.h"
#include "MiscShared.h"
#include "Uninstaller.CleanRoom.h"
#include "Uninstaller.IpcClient.h"

UnattendedSwitches Unattended;
UninstallOutcome RunOutcome = OutcomeFailed;

namespace {

// Set in a process started with channel arguments, before any line: the
// elevated client, whatever becomes of its channels.
bool LogThroughServer;

// GetFullPathNameA in the shape of a text query.
DWORD WINAPI FullPathQuery(LPCSTR path, LPSTR buffer, DWORD size) {
    char* part = nullptr;
    return GetFullPathNameA(path, size, buffer, &part);
}

}  // namespace

void ReadUnattendedSwitches() {
    MARK_SOURCE();
    Unattended = ParseUnattendedSwitches(GetCommandLineA());
    LogThroughServer = NamesAChannel(GetCommandLineA());
    if (Unattended.LogPath.IsEmpty()) return;
    String full = QueryText(FullPathQuery, Unattended.LogPath.c_str());
    if (!full.IsEmpty()) Unattended.LogPath = full;
}

// A copy in a clean room tells its outcome to the elevated process that
// waits for it, which removes its own executable only after a removal.
uint32_t ProcessExitCode() {
    return Unattended.Silent || CleanRoomRun ? ExitCodeForOutcome(RunOutcome) : 0;
}

int UnattendedMessageBox(const char* text, const char* title, unsigned flags,
                         int suppressedAnswer) {
    if (BoxesSuppressed(Unattended)) {
        LogFormat("message box not shown (suppressed): %s: %s", title, text);
        return suppressedAnswer;
    }
    return MessageBoxA(nullptr, text, title, flags);
}

void LogText(const char* text) {
    if (Unattended.LogPath.IsEmpty()) return;
    MARK_SOURCE();
    SYSTEMTIME now;
    GetLocalTime(&now);
    LogStamp stamp = {now.wYear,   now.wMonth,  now.wDay,          now.wHour,
                      now.wMinute, now.wSecond, now.wMilliseconds, GetCurrentProcessId()};
    String line = LogLineText(stamp, text);
    // The log path of an elevated client came from the user's side, which
    // could name a file that only administrators may change: the user's
    // own process writes its lines.
    if (LogThroughServer) {
        IpcWriteLog(line.c_str());
        return;
    }
    AppendLogText(line.c_str());
}

void AppendLogText(const char* text) {
    if (Unattended.LogPath.IsEmpty() || !*text) return;
    MARK_SOURCE();
    // Opened for each line: the server and the client of a split run, and
    // the first process, append to the same file in turn, and a process that
    // is ended from outside loses nothing already written.
    FileGuard file;
    for (int attempt = 0; attempt < 50 && !file.IsValid(); attempt++) {
        file.Reset(CreateFileA(Unattended.LogPath.c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid() && GetLastError() != ERROR_SHARING_VIOLATION) return;
        if (!file.IsValid()) Sleep(10);
    }
    if (!file.IsValid()) return;
    if (SetFilePointer(file.Get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return;
    DWORD written = 0;
    WriteFile(file.Get(), text, static_cast<DWORD>(strlen(text)), &written, nullptr);
}

void LogFormat(const char* format, ...) {
    // The text is put together only for a log: the engine runs every item
    // through here.
    if (Unattended.LogPath.IsEmpty()) return;
    va_list arguments;
    va_start(arguments, format);
    String text = FormatLogText(format, arguments);
    va_end(arguments);
    LogText(text.c_str());
}

// The engine's items: the words of each action and result are stored once.
void LogOperation(const char* action, const char* subject, const char* detail, const char* result) {
    LogFormat(detail ? "%s %s (%s): %s" : "%s %s: %s", action, subject, detail ? detail : result,
              result);
}

void LogRegistryOperation(const char* action, const char* rootName, const char* path,
                          const char* value, const char* result) {
    LogFormat(value ? "%s %s\\%s (%s): %s" : "%s %s\\%s: %s", action, rootName, path,
              value ? value : result, result);
}

void LogOutcome(const char* prefix) {
    LogFormat(Unattended.Silent ? "%s%s, exit code %u" : "%s%s", prefix, OutcomeText(RunOutcome),
              ExitCodeForOutcome(RunOutcome));
}

UninstallOutcome WaitForOutcome(void* process, uint32_t timeoutMs, const char* who) {
    MARK_SOURCE();
    DWORD code = ExitCodeForOutcome(OutcomeFailed);
    if (!process || WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process, &code))
        code = ExitCodeForOutcome(OutcomeFailed);
    LogFormat("%s ended with exit code %u", who, code);
    return OutcomeForExitCode(code);
}

const char* ResultText(int result) { return result ? "done" : "failed"; }
