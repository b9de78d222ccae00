// The uninstall's order of operations as a value: every operation of the
// run, in order, with the bar position after it, computed from the loaded
// lists and the OS code without system calls. The engine executes it and the
// vendor tool prints it, so that the two cannot disagree.
#pragma once

#include <stdint.h>

#include "SharedStructuresInstUninst.h"

enum PlanOperation : uint8_t {
    PlanUndo,            // UndoDoneTask on DoneTasksList[Index]
    PlanTask,            // RunUninstallerTask on UninstallerTasksList[Index], first pass
    PlanRegistryKey,     // RegistryKeysList[Index] deleted when it exists
    PlanEnterExeFolder,  // the executable's folder becomes the current directory
    PlanFile,            // CreatedFilesList[Index]: attributes reset, deleted
    PlanFolder,          // CreatedFoldersList[Index]: attributes reset, removed when empty
    PlanProgramAfter,    // RunUninstallerTask on UninstallerTasksList[Index], second pass
    PlanOperationCount,  // not an operation: the number of the above
};

// Why a step does nothing but advance the bar.
enum PlanSkip : uint8_t {
    PlanRuns = 0,
    SkipOSFlag,        // the task's flag for the OS code is 0
    SkipOtherPass,     // a program of the second pass, or of no pass
    SkipLeftFile,      // LeaveFiles lists the file
    SkipEmptyKeyPath,  // a key entry without a path
    SkipNoRoot,        // a key entry whose BaseKey named neither root
};

struct PlanStep {
    uint8_t Operation;  // PlanOperation
    uint8_t Skip;       // PlanSkip
    int32_t Bar;        // bar position after the step; -1 for a step that does not move it
    uint32_t Index;     // the element in its list as loaded (unsorted); 0 for PlanEnterExeFolder
};

struct UninstallPlan {
    UninstallPlan() = default;
    UninstallPlan(const UninstallPlan&) = delete;
    UninstallPlan& operator=(const UninstallPlan&) = delete;

    List<PlanStep> Steps;
    int64_t Total = 0;  // the steps that move the bar
};

// The plan of the loaded DoneTasksList, UninstallerTasksList,
// RegistryKeysList, CreatedFilesList and CreatedFoldersList for a system of
// `osCode`, replacing what `plan` held: the recorded actions, the first pass
// of the tasks, the keys deepest first (stable), the move to the
// executable's folder, the files (LeaveFiles matches stay), the folders
// deepest first (stable), then the programs of the second pass that run.
// The lists are read, never reordered.
void BuildUninstallPlan(int osCode, UninstallPlan* plan);

// True when the step's work belongs to the user who started the
// uninstaller, so that a split run sends it to that user's process: keys and
// values under the user's hive, per-user associations, programs marked
// RunForUser, and every web page.
bool PlanStepIsForUser(const PlanStep& step);

// Which installed-programs entry the run removes after the window closes.
enum EntryRemoval { EntryKept = 0, EntryOfUser, EntryOfMachine };
EntryRemoval InstalledEntryRemoval(int32_t createAddRemoveEntry, int32_t addRemoveForAllUsers);
