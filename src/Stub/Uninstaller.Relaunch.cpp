// The relaunch from a temporary copy: a running executable cannot delete
// itself, so the first process only copies itself away and starts the copy.
#include "Uninstaller.Relaunch.h"

#include <windows.h>

#include <shellapi.h>

#include "../Guards.h"
#include "../ProcessStart.h"
#include "MiscShared.h"
#include "OnErrorUninstaller.h"
#include "SecurityFunctions.h"
#include "SharedStructuresInstUninst.h"
#include "Uninstaller.CleanRoom.h"
#include "Uninstaller.DataFile.h"
#include "Uninstaller.Driver.Decision.h"
#include "Uninstaller.Exit.h"
#include "Uninstaller.Plan.h"
#include "Uninstaller.Rules.h"
#include "Uninstaller.State.h"
#include "Uninstaller.Tasks.h"
#include "Uninstaller.Unattended.h"

namespace {

// GetTempPathA in the shape of a text query.
DWORD WINAPI TempPathQuery(LPCSTR, LPSTR buffer, DWORD size) { return GetTempPathA(size, buffer); }

String GetTemporaryFolder() {
    MARK_SOURCE();
    // A folder that the ANSI code page cannot spell (a Cyrillic user name
    // under code page 1252) is used by its short form: the copy, its batch
    // file and the log all name that one.
    String folder = TemporaryFolderShortForm();
    if (!folder.IsEmpty()) return folder;
    folder = QueryText(TempPathQuery, nullptr);
    if (folder.IsEmpty()) return folder;
    // Where GetLongPathNameA is missing, the folder keeps the form the
    // system gave.
    return LongPathOf(folder.c_str());
}

void DeleteIfFile(const char* path) {
    if (QueryFileSize(path) >= 0) DeleteFileA(path);
}

// Starts the copy `executable` with `arguments`; waits for it and takes its
// outcome when `wait`.
void StartTemporaryCopy(const String& executable, const String& arguments, bool wait) {
    MARK_SOURCE();
    String folder = FolderOfPath(executable.c_str());
    String commandLine = QuotedCommandLine(executable.c_str(), arguments.c_str());
    ProcessGuard copy(
        StartProcess(nullptr, commandLine.c_str(), folder.c_str(), StartShowUnset, StartPlain));
    BOOL started = copy.IsValid();
    if (!started) {
        MARK_SOURCE();
        if (!wait) {
            ShellExecuteA(nullptr, nullptr, executable.c_str(), arguments.c_str(), folder.c_str(),
                          SW_SHOWNORMAL);
            return;
        }
        SHELLEXECUTEINFOA request = {};
        request.cbSize = sizeof(request);
        // A failure is the run's outcome, never a box of the shell's.
        request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        request.lpFile = executable.c_str();
        request.lpParameters = arguments.c_str();
        request.lpDirectory = folder.c_str();
        request.nShow = SW_SHOWNORMAL;
        started = ShellExecuteExA(&request);
        if (started) copy.Reset(request.hProcess);
    }
    LogOperation("start the copy", commandLine.c_str(), nullptr, ResultText(started));
    if (wait && copy.IsValid()) RunOutcome = WaitForOutcome(copy.Get(), INFINITE, "the copy");
}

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

namespace {

// What the uninstall removes of this process's own place, read before the
// copy starts (the copy deletes the data file): the executable when the
// product lists it, and the listed folders around it, deepest first.
struct OwnRemoval {
    bool Listed;
    List<String> Folders;
};

void PlanOwnRemoval(const String& executable, const String& dataFile, OwnRemoval* plan) {
    MARK_SOURCE();
    plan->Listed = false;
    if (dataFile.IsEmpty() || !LoadUninstallData(dataFile.c_str())) return;
    String own = LowerCased(executable.c_str(), executable.Length());
    for (size_t i = 0; i < CreatedFilesList.Count() && !plan->Listed; i++) {
        const String& file = CreatedFilesList[i];
        if (LowerCased(file.c_str(), file.Length()).Equals(own) && !IsLeaveFile(file.c_str()))
            plan->Listed = true;
    }
    if (plan->Listed) {
        // The folders in the uninstall's own order, deepest first.
        UninstallPlan uninstall;
        BuildUninstallPlan(OSCode, &uninstall);
        for (size_t i = 0; i < uninstall.Steps.Count(); i++) {
            const PlanStep& step = uninstall.Steps[i];
            if (step.Operation != PlanFolder) continue;
            const String& folder = CreatedFoldersList[step.Index].Path;
            if (PathIsInFolder(executable.c_str(), folder.c_str()))
                plan->Folders.Add(String(folder));
        }
    }
    ResetUninstallData();
}

// This process holds its executable until it ends: a hidden interpreter
// deletes it (and the folders it leaves empty) a few seconds later, as the
// copy deletes itself.
void RemoveOwnExecutableLater(const String& executable, const OwnRemoval& plan) {
    MARK_SOURCE();
    String interpreter = CommandInterpreter();
    if (interpreter.IsEmpty()) return;
    String parameters = DeferredRemovalParameters(executable.c_str(), plan.Folders);
    HINSTANCE started =
        ShellExecuteA(nullptr, "open", interpreter.c_str(), parameters.c_str(), "", SW_HIDE);
    LogOperation("delete file", executable.c_str(), nullptr,
                 reinterpret_cast<INT_PTR>(started) > 32
                     ? "left to the interpreter, once this process has ended"
                     : "failed, the interpreter could not be started");
}

// Copies the executable and its data file into a new clean room, both before
// anything there is read. False when the room or a copy cannot be made.
bool CopyIntoCleanRoom(const String& executable, const String& dataFile, String* copy) {
    String room = MakeCleanRoom();
    if (room.IsEmpty()) return false;
    *copy = TemporaryCopyCandidate(room.c_str(), 0, "exe");
    String data = TemporaryCopyCandidate(room.c_str(), 0, "dat");
    if (CopyFileA(executable.c_str(), copy->c_str(), TRUE) &&
        CopyFileA(dataFile.c_str(), data.c_str(), TRUE))
        return true;
    DeleteIfFile(copy->c_str());
    DeleteIfFile(data.c_str());
    RemoveDirectoryA(room.c_str());
    copy->Clear();
    return false;
}

void CopyAndStart(const String& executable, const String& dataFile, const String& arguments,
                  bool cleanRoom, bool wait) {
    MARK_SOURCE();
    // An executable without the "exe" extension has no data file beside it;
    // the message then names the executable itself.
    if (dataFile.IsEmpty() || QueryFileSize(dataFile.c_str()) == FileSizeMissing) {
        String text("Error reading uninstallation script:\r\n\r\n");
        text.Append(dataFile.IsEmpty() ? executable : dataFile);
        LogText(text.c_str());
        UnattendedMessageBox(text.c_str(), "Error", MB_OK | MB_ICONERROR, IDOK);
        return;
    }

    MARK_SOURCE();
    String temporaryExe, temporaryData;
    bool copied = cleanRoom && CopyIntoCleanRoom(executable, dataFile, &temporaryExe);
    String folder = GetTemporaryFolder();
    // Without a temporary folder the copy would land in the current folder,
    // which the program does not own: report it as a failed copy instead.
    uint32_t n = 0;
    bool found = !cleanRoom && !folder.IsEmpty();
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
        const char* text = "Could not initialize uninstallation.";
        LogFormat("%s The temporary copy could not be made.", text);
        UnattendedMessageBox(text, "Error", MB_OK | MB_ICONERROR, IDOK);
        // Only what this run made: a name taken by someone else was cleared above.
        if (!temporaryExe.IsEmpty()) DeleteIfFile(temporaryExe.c_str());
        if (!temporaryData.IsEmpty()) DeleteIfFile(temporaryData.c_str());
        return;
    }
    StartTemporaryCopy(temporaryExe, arguments, wait);
}

// The relaunch proper: a run that is waited for first reads what it will
// have to remove of its own place, and removes its executable afterwards.
void Relaunch(const String& arguments, bool cleanRoom, bool wait) {
    String executable = GetExecutablePath();
    String dataFile = ExeSiblingPath(executable.c_str(), "dat");
    if (!wait) {
        CopyAndStart(executable, dataFile, arguments, cleanRoom, false);
        return;
    }
    OwnRemoval plan;
    PlanOwnRemoval(executable, dataFile, &plan);
    CopyAndStart(executable, dataFile, arguments, cleanRoom, true);
    if (plan.Listed &&
        (RunOutcome == OutcomeRemoved || RunOutcome == OutcomeRestartNeeded ||
         RunOutcome == OutcomeRestartStarted) &&
        QueryFileSize(executable.c_str()) >= 0)
        RemoveOwnExecutableLater(executable, plan);
    LogOutcome("the uninstall ended: ");
}

}  // namespace

void RunRelaunch() {
    MARK_SOURCE();
    String executable = GetExecutablePath();
    String switches = UnattendedSwitchesText(Unattended);
    if (!Unattended.LogPath.IsEmpty())
        LogFormat("uninstaller started from %s%s", executable.c_str(), switches.c_str());
    // The switches follow the copy's own argument, so that its command line
    // reads as it always has when none is given.
    String arguments("/StartUninstall");
    arguments.Append(switches);
    bool cleanRoom = NeedsCleanRoom();
    // A copy without the rights it needs serves an elevated run: that run
    // starts from the product's own uninstaller, never from the copy, which
    // the user can change.
    if (!UserIsAdmin && !cleanRoom) {
        arguments.Append(" /ORIGIN=\"");
        arguments.Append(executable);
        arguments.AppendChar('"');
    }
    // Without a silent switch the copy runs on its own and reports nothing.
    Relaunch(arguments, cleanRoom, Unattended.Silent);
}

void RunFromCleanRoom(const String& arguments) {
    // This process holds its executable: it waits for the copy, whose
    // outcome it passes on, and removes the executable afterwards when the
    // product lists it.
    Relaunch(arguments, true, true);
    ShutDownProcess();
}

void ReportUntrustedSource(const char* executable) {
    LogFormat("refused: users can change %s, its data file or its folder", executable);
    const DriverMessage& message = GetDriverMessage(MessageTampered);
    UnattendedMessageBox(message.Text, message.Title, MB_OK | message.Icon, IDOK);
    RunOutcome = OutcomeFailed;
}
