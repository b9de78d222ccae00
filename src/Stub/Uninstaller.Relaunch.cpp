// The relaunch from a temporary copy: a running executable cannot delete
// itself, so the first process only copies itself away and starts the copy.
#include "Uninstaller.Relaunch.h"

#include <windows.h>

#include <shellapi.h>

#include "MiscShared.h"
#include "OnErrorUninstaller.h"
#include "Uninstaller.Rules.h"
#include "../LateBinding.h"

namespace {

// Long enough for any path the system accepts, "\\?\" forms included.
const DWORD LongestPath = 32768;

String GetTemporaryFolder() {
    MARK_SOURCE();
    String folder;
    DWORD capacity = MAX_PATH + 1;
    for (;;) {
        DWORD length = GetTempPathA(capacity, folder.Reserve(capacity));
        if (length == 0) return String();
        if (length < capacity) {
            folder.SetLength(length);
            break;
        }
        if (capacity >= LongestPath) return String();
        capacity = length + 1;
    }
    // GetLongPathNameA is missing from Windows 95 and NT 4.0; there the
    // folder keeps the form the system gave.
    MARK_SOURCE();
    typedef DWORD(WINAPI * LongPathFn)(LPCSTR, LPSTR, DWORD);
    LongPathFn longPath =
        LookUpFunction<LongPathFn>(GetModuleHandleA("kernel32.dll"), "GetLongPathNameA");
    if (!longPath) return folder;
    String longForm;
    DWORD need = longPath(folder.c_str(), nullptr, 0);
    if (need == 0 || need > LongestPath) return folder;
    DWORD length = longPath(folder.c_str(), longForm.Reserve(need), need);
    if (length == 0 || length >= need) return folder;
    longForm.SetLength(length);
    return longForm;
}

void DeleteIfFile(const char* path) {
    if (QueryFileSize(path) >= 0) DeleteFileA(path);
}

void StartTemporaryCopy(const String& executable) {
    MARK_SOURCE();
    String folder = FolderOfPath(executable.c_str());
    String commandLine("\"");
    commandLine.Append(executable);
    commandLine.Append("\" /StartUninstall");
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessA may write into the command line, so it gets its own copy.
    String writable(commandLine);
    if (CreateProcessA(nullptr, writable.Reserve(writable.Length()), nullptr, nullptr, FALSE, 0,
                       nullptr, folder.c_str(), &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return;
    }
    MARK_SOURCE();
    ShellExecuteA(nullptr, nullptr, executable.c_str(), "/StartUninstall", folder.c_str(),
                  SW_SHOWNORMAL);
}

}  // namespace

String GetExecutablePath() {
    MARK_SOURCE();
    String path;
    for (DWORD capacity = MAX_PATH + 1;; capacity *= 2) {
        DWORD length = GetModuleFileNameA(nullptr, path.Reserve(capacity), capacity);
        if (length == 0) return String();
        // A result that fills the buffer may have been cut short.
        if (length < capacity) {
            path.SetLength(length);
            return StripLongPathPrefix(path.c_str());
        }
        if (capacity >= LongestPath) return String();
    }
}

namespace {

// The first number from `*n` on whose executable, data-file and batch names
// are all free (a folder of such a name counts as taken): a stale data file
// that cannot be overwritten then no longer blocks every later uninstall.
// Leaves `*n` at the number chosen; false when every number is taken.
bool FindFreeCopyNumber(const char* folder, uint32_t* n) {
    MARK_SOURCE();
    static const char* const Extensions[] = {"exe", "dat", "bat"};
    for (; *n < 0xFFFFFFFFu; ++*n) {
        bool free = true;
        for (const char* extension : Extensions) {
            String name = TemporaryCopyCandidate(folder, *n, extension);
            if (QueryFileSize(name.c_str()) != FileSizeMissing) free = false;
        }
        if (free) return true;
    }
    return false;
}

}  // namespace

String MakeTemporaryCopyName(const char* folder) {
    uint32_t n = 0;
    if (!FindFreeCopyNumber(folder, &n)) return String();
    return TemporaryCopyCandidate(folder, n);
}

void RunRelaunch() {
    MARK_SOURCE();
    String executable = GetExecutablePath();
    String dataFile = ExeSiblingPath(executable.c_str(), "dat");
    // An executable without the "exe" extension has no data file beside it;
    // the message then names the executable itself.
    if (dataFile.IsEmpty() || QueryFileSize(dataFile.c_str()) == FileSizeMissing) {
        String text("Error reading uninstallation script:\r\n\r\n");
        text.Append(dataFile.IsEmpty() ? executable : dataFile);
        MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
        return;
    }

    MARK_SOURCE();
    String folder = GetTemporaryFolder();
    // Without a temporary folder the copy would land in the current folder,
    // which the program does not own: report it as a failed copy instead.
    uint32_t n = 0;
    bool found = !folder.IsEmpty();
    String temporaryExe, temporaryData;
    bool copied = false;
    while (!copied && found && (found = FindFreeCopyNumber(folder.c_str(), &n))) {
        // Copies never replace a file: a name that someone else took between
        // the test and the copy is never written into and used; the next
        // number is tried instead.
        MARK_SOURCE();
        temporaryExe = TemporaryCopyCandidate(folder.c_str(), n, "exe");
        temporaryData = TemporaryCopyCandidate(folder.c_str(), n, "dat");
        if (!CopyFileA(executable.c_str(), temporaryExe.c_str(), TRUE)) {
            if (QueryFileSize(temporaryExe.c_str()) == FileSizeMissing) break;
            temporaryExe.Clear();  // someone else's file: leave it alone
        } else if (!CopyFileA(dataFile.c_str(), temporaryData.c_str(), TRUE)) {
            if (QueryFileSize(temporaryData.c_str()) == FileSizeMissing) break;
            temporaryData.Clear();
            DeleteIfFile(temporaryExe.c_str());
        } else {
            copied = true;
        }
        n++;
    }
    if (!copied) {
        MARK_SOURCE();
        MessageBoxA(nullptr, "Could not initialize uninstallation.", "Error", MB_OK | MB_ICONERROR);
        // Only what this run made: a name taken by someone else was cleared above.
        if (!temporaryExe.IsEmpty()) DeleteIfFile(temporaryExe.c_str());
        if (!temporaryData.IsEmpty()) DeleteIfFile(temporaryData.c_str());
        return;
    }
    StartTemporaryCopy(temporaryExe);
}
