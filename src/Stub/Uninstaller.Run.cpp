#include "Uninstaller.Run.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include "../DPI.h"
#include "../Localization.h"
#include "../Registry.SharedKeys.h"
#include "../Registry.h"
#include "../SourceMark.h"
#include "MiscShared.h"
#include "RegistryUninstaller.h"
#include "SharedStructuresInstUninst.h"
#include "SharedTasks.h"
#include "Uninstaller.Exit.h"
#include "Uninstaller.Idle.h"
#include "Uninstaller.Plan.h"
#include "Uninstaller.ForUser.h"
#include "Uninstaller.IpcClient.h"
#include "Uninstaller.Rules.h"
#include "Uninstaller.Run.Layout.h"
#include "Uninstaller.State.h"
#include "Uninstaller.Tasks.Select.h"
#include "Uninstaller.Tasks.h"
#include "Uninstaller.Texts.h"
#include "Uninstaller.Unattended.h"
#include "Uninstaller.Undo.h"

namespace {

const char* const ProgressClassName = "KestrelwynUninstallProgress";

// The window has no close box; a close request from the keyboard must not
// end a run that cannot be cancelled.
LRESULT CALLBACK ProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Moves the bar to a step's position and serves the window.
void ShowProgress(HWND bar, int position, int* shown) {
    // Only a changed position is sent: a bar of thousands of items would
    // otherwise repaint for every one of them.
    if (bar && position != *shown) {
        SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        *shown = position;
    }
    PumpPendingEvents();
}

// The registry layer refuses shared keys itself; the log names the reason.
const char* KeyResultText(const char* path, int deleted) {
    if (deleted) return "done";
    return IsSharedRegistryKey(path) ? "refused, a key shared with Windows and other programs"
                                     : "failed (a key with subkeys stays unless forced)";
}

// The plan has already left out an empty path and a BaseKey of neither root.
void RemoveRegistryKey(const RegistryKeyEntry& entry) {
    MARK_SOURCE();
    const char* path = entry.KeyPath.c_str();
    const char* action =
        entry.ForceRemove == 1 ? "delete registry key with subkeys" : "delete registry key";
    const char* rootName = "HKLM";
    int exists = 0;
    int deleted = 0;
    if (static_cast<uint32_t>(entry.Root) == static_cast<uint32_t>(RootCurrentUser)) {
        rootName = "HKCU";
        exists = UserKeyExists(entry.Root, path, WaitIdlePumpingEvents);
        if (exists == 1)
            deleted = entry.ForceRemove == 1
                          ? UserDeleteKeyWithSubkeys(entry.Root, path, WaitIdlePumpingEvents)
                          : UserDeleteKey(entry.Root, path, WaitIdlePumpingEvents);
    } else {
        exists = KeyExists(entry.Root, path);
        if (exists)
            deleted = entry.ForceRemove == 1 ? DeleteKeyWithSubkeys(entry.Root, path)
                                             : DeleteKey(entry.Root, path);
    }
    LogRegistryOperation(action, rootName, path, nullptr,
                         exists == 1   ? KeyResultText(path, deleted)
                         : exists == 0 ? "not there"
                                       : "failed");
}

void RemoveCreatedFile(const char* path) {
    MARK_SOURCE();
    ClearAttributesUnlessLink(path);
    const char* result = "done";
    if (!DeleteFileA(path)) {
        // A running program (the first process of a silent run, for one) holds its file.
        DWORD error = GetLastError();
        bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        result = held ? "failed, in use or access denied" : "failed";
    }
    LogOperation("delete file", path, nullptr, result);
}

void RemoveCreatedFolder(const char* path) {
    MARK_SOURCE();
    // An empty folder of the system or of a user (an unused Contacts, say)
    // would go too: the same guard as a folder-deletion task.
    if (FolderRefused("remove folder", path)) return;
    ClearAttributesUnlessLink(path);
    // Only an empty folder goes: one that still holds files stays.
    LogOperation("remove folder", path, nullptr,
                 RemoveDirectoryA(path) ? "done" : "kept, not empty or in use");
}

void RunPlanStep(const PlanStep& step) {
    MARK_SOURCE();
    switch (step.Operation) {
        case PlanUndo:
            UndoDoneTask(DoneTasksList[step.Index]);
            break;
        case PlanTask:
        case PlanProgramAfter:
            RunUninstallerTask(UninstallerTasksList[step.Index],
                               step.Operation == PlanTask ? PassBeforeRemoval : PassAfterRemoval);
            break;
        case PlanRegistryKey:
            RemoveRegistryKey(RegistryKeysList[step.Index]);
            break;
        case PlanEnterExeFolder: {
            String folder = FolderOfPath(GetExecutablePath().c_str());
            if (!folder.IsEmpty()) SetCurrentDirectoryA(folder.c_str());
            break;
        }
        case PlanFile:
            RemoveCreatedFile(CreatedFilesList[step.Index].c_str());
            break;
        case PlanFolder:
            RemoveCreatedFolder(CreatedFoldersList[step.Index].Path.c_str());
            break;
        default:
            break;
    }
}

HWND CreateChild(HWND parent, const char* className, const char* text, DWORD style,
                 const LayoutRect& r) {
    MARK_SOURCE();
    HWND child =
        CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, r.X, r.Y, r.Width,
                        r.Height, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (child) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont), FALSE);
    return child;
}

// The hidden window with its four controls; null when it cannot be made.
HWND CreateProgressWindow(HWND* bar) {
    MARK_SOURCE();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ProgressWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = ProgressClassName;
    RegisterClassA(&windowClass);  // fails harmlessly when already registered

    ProgressWindowLayout layout = ProgressLayout(DpiScaleX, DpiScaleY);
    RECT outer = {0, 0, layout.ClientWidth, layout.ClientHeight};
    AdjustWindowRectEx(&outer, WS_CAPTION, FALSE, 0);
    LayoutRect place =
        CentredOnScreen(outer.right - outer.left, outer.bottom - outer.top,
                        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    MARK_SOURCE();
    const char* title = LocalizedText(Text::ProgressTitle);
    HWND window = CreateWindowExA(0, ProgressClassName, title, WS_CAPTION, place.X, place.Y,
                                  place.Width, place.Height, nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;
    // Before the controls, so that a mirrored layout places them from the right.
    ApplyRtlToWindow(window, LangIsRTL);

    MARK_SOURCE();
    HWND label = CreateChild(window, "STATIC", LocalizedText(Text::ProgressLabel),
                             WS_GROUP | SS_LEFT, layout.Label);
    // SS_ICON as well: a plain static control cannot show the icon it is given.
    HWND icon = CreateChild(window, "STATIC", "", SS_NOTIFY | SS_ICON, layout.Icon);
    if (icon) {
        String executable = GetExecutablePath();
        HICON first = ExtractIconA(instance, executable.c_str(), 0);
        if (first && first != reinterpret_cast<HICON>(1))
            SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(first), 0);
    }
    *bar = CreateChild(window, PROGRESS_CLASSA, "", 0, layout.Bar);
    if (*bar) {
        SendMessageA(*bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
        SendMessageA(*bar, PBM_SETPOS, 0, 0);
    }
    HWND button = CreateChild(window, "BUTTON", LocalizedText(Text::ProgressButton),
                              WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, layout.Button);
    if (label) ApplyRtlToControl(label, LangIsRTL);
    if (button) {
        ApplyRtlToControl(button, LangIsRTL);
        EnableWindow(button, FALSE);
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

void RemoveInstalledProgramsEntry() {
    MARK_SOURCE();
    EntryRemoval removal = InstalledEntryRemoval(UninstallConfig.CreateAddRemoveEntry,
                                                 UninstallConfig.AddRemoveForAllUsers);
    const char* name = UninstallConfig.AddRemoveEntryName.c_str();
    const char* display = UninstallConfig.AddRemoveProgramName.c_str();
    const char* version = UninstallConfig.AddRemoveProgramVersion.c_str();
    int removed = 0;
    if (removal == EntryOfUser)
        removed = UserRemoveUninstallEntry(name, display, version, WaitIdle);
    else if (removal == EntryOfMachine)
        removed = RemoveUninstallEntry(name, display, version, 1);
    // The entry is guarded by its name and version: another product's stays.
    if (removal != EntryKept)
        LogOperation("remove the Installed Programs entry", name, display,
                     removed ? "done" : "kept, missing or not this product's version");
}

}  // namespace

void RunUninstallPhases(void* progressBar) {
    MARK_SOURCE();
    UninstallPlan plan;
    BuildUninstallPlan(OSCode, &plan);
    HWND bar = static_cast<HWND>(progressBar);
    int shown = 0;
    for (size_t i = 0; i < plan.Steps.Count(); i++) {
        const PlanStep& step = plan.Steps[i];
        if (step.Skip == PlanRuns)
            RunPlanStep(step);
        else if (step.Skip == SkipLeftFile)
            LogOperation("delete file", CreatedFilesList[step.Index].c_str(), nullptr,
                         "kept, the product leaves it");
        if (step.Bar >= 0) ShowProgress(bar, step.Bar, &shown);
    }
    MARK_SOURCE();
    ClearUninstallItems();
}

int RunUninstall(const char* dataFilePath) {
    MARK_SOURCE();
    HWND bar = nullptr;
    HWND window = nullptr;
    // A very silent run shows nothing: the phases run without the window.
    if (!Unattended.VerySilent) {
        window = CreateProgressWindow(&bar);
        if (!window) {
            MARK_SOURCE();
            LogText("the progress window could not be created");
            if (!BoxesSuppressed(Unattended))
                LocalizedTextsBox(Text::WindowErrorTitle, Text::WindowErrorMessage, MB_ICONERROR);
            EndRun(dataFilePath);
        }
    }
    LogText("uninstalling");
    RunUninstallPhases(bar);
    MARK_SOURCE();
    if (window) DestroyWindow(window);
    RemoveInstalledProgramsEntry();
    MARK_SOURCE();
    RunOutcome = OutcomeRemoved;
    // Only a split run's client makes calls that can go unanswered.
    if (IpcServerWentSilent()) {
        // What was not done is logged item by item; no message says the
        // product was removed.
        LogText("the user's process stopped answering: the user's part of the uninstall failed");
        RunOutcome = OutcomeFailed;
    } else if (UninstallConfig.RebootRequired == 1) {
        RunOutcome = OutcomeRestartNeeded;
        int answer = IDNO;
        if (Unattended.NoRestart) {
            LogText("the product asks for a restart; none is made (/NORESTART)");
            // Without a silent switch the user is still told that it is done.
            if (!Unattended.Silent)
                LocalizedTextsBox(Text::FinalTitle, Text::FinalMessage, MB_ICONINFORMATION);
        } else if (BoxesSuppressed(Unattended)) {
            LogText("the product asks for a restart; the question is answered No");
        } else {
            answer = LocalizedTextsBox(Text::RestartTitle, Text::RestartQuestion,
                                       MB_ICONQUESTION | MB_YESNO);
            LogText(answer == IDYES ? "restart question: Yes, restarting" : "restart question: No");
        }
        // Only a restart the system accepted is under way; a refused one is
        // still needed.
        if (answer == IDYES && RestartComputer(0) == 0) RunOutcome = OutcomeRestartStarted;
    } else if (!Unattended.Silent) {
        LocalizedTextsBox(Text::FinalTitle, Text::FinalMessage, MB_ICONINFORMATION);
    }
    return 1;
}
