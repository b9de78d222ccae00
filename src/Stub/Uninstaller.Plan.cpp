/*
 * Builds the uninstall plan from the loaded lists by appending steps through a small builder. The
 * builder numbers the bar positions from a progress state started at the plan's total. Keys and
 * folders go through one stable deepest-first ordering routine, which reuses a single index list.
 * Two query functions read the finished steps and flags afterwards: who owns a step, and which
 * installed-programs entry is removed.
 */
#include "Uninstaller.Plan.h"

#include "../SourceMark.h"
#include "Uninstaller.Run.Progress.h"
#include "Uninstaller.Tasks.Select.h"

namespace {

struct Builder {
    UninstallPlan* Plan;
    ProgressState Progress;

    void Add(PlanOperation operation, PlanSkip skip, size_t index, bool movesBar) {
        PlanStep step;
        step.Operation = operation;
        step.Skip = skip;
        // StepProgress is called only for steps that move the bar, so bar values count up over
        // exactly those steps; the others record -1.
        step.Bar = movesBar ? StepProgress(Progress) : -1;
        step.Index = static_cast<uint32_t>(index);
        Plan->Steps.Add(step);
    }
};

PlanSkip FirstPassSkip(const TaskItem& task, int osCode) {
    // The OS flag is tested first, so a task that is off for this OS reports SkipOSFlag even if it
    // also belongs to the other pass.
    if (ApplicableOSFlag(task.OSFlags, osCode) == 0) return SkipOSFlag;
    const RunProgramDetails* program = DetailsOf<RunProgramDetails>(task);
    // Tasks that are not programs pass 0 as their execution time.
    int32_t executionTime = program ? program->ExecutionTime : 0;
    return TaskRunsInPass(task.Type, executionTime, PassBeforeRemoval) ? PlanRuns : SkipOtherPass;
}

PlanSkip KeySkip(const RegistryKeyEntry& key) {
    // An empty path is reported before the root is looked at.
    if (key.KeyPath.IsEmpty()) return SkipEmptyKeyPath;
    // Compared as unsigned 32-bit values, so a negative or unknown root gives SkipNoRoot.
    uint32_t root = static_cast<uint32_t>(key.Root);
    if (root != static_cast<uint32_t>(RootCurrentUser) &&
        root != static_cast<uint32_t>(RootLocalMachine))
        return SkipNoRoot;
    return PlanRuns;
}

// The positions of a list deepest first, equals in list order. One routine
// for both lists, the depth read through a plain function.
void DeepestFirstOrder(size_t count, int32_t (*depthAt)(size_t), List<DepthIndex>* order) {
    order->Clear();
    order->Reserve(count);
    // Each entry keeps its position in the list as loaded, so steps can name the element without
    // the list being reordered.
    for (size_t i = 0; i < count; i++) order->Add(DepthIndex{depthAt(i), static_cast<uint32_t>(i)});
    // An empty or single-entry list needs no sort, and taking the first element requires at least
    // one entry.
    if (count > 1) StableSortDeepestFirst(&(*order)[0], count);
}

}  // namespace

void BuildUninstallPlan(int osCode, UninstallPlan* plan) {
    MARK_SOURCE();
    plan->Steps.Clear();
    plan->Total =
        ProgressTotal(DoneTasksList.Count(), UninstallerTasksList.Count(), RegistryKeysList.Count(),
                      CreatedFilesList.Count(), CreatedFoldersList.Count());
    // Total bar steps, plus 1 for the move to the executable's folder, plus one per task as an
    // upper bound on the second-pass programs.
    plan->Steps.Reserve(static_cast<size_t>(plan->Total) + 1 + UninstallerTasksList.Count());
    Builder b = {plan, StartProgress(plan->Total)};

    for (size_t i = 0; i < DoneTasksList.Count(); i++) b.Add(PlanUndo, PlanRuns, i, true);
    for (size_t i = 0; i < UninstallerTasksList.Count(); i++)
        b.Add(PlanTask, FirstPassSkip(UninstallerTasksList[i], osCode), i, true);

    MARK_SOURCE();
    List<DepthIndex> order;
    // These lambdas capture nothing because they read the global lists, so they convert to the
    // plain function pointer DeepestFirstOrder takes.
    DeepestFirstOrder(
        RegistryKeysList.Count(), [](size_t i) { return RegistryKeysList[i].Depth; }, &order);
    for (size_t i = 0; i < order.Count(); i++) {
        uint32_t index = order[i].Index;
        b.Add(PlanRegistryKey, KeySkip(RegistryKeysList[index]), index, true);
    }

    // No folder of the product may stay open as the current directory
    // while files and folders go.
    b.Add(PlanEnterExeFolder, PlanRuns, 0, false);
    MARK_SOURCE();
    for (size_t i = 0; i < CreatedFilesList.Count(); i++)
        b.Add(PlanFile, IsLeaveFile(CreatedFilesList[i].c_str()) ? SkipLeftFile : PlanRuns, i,
              true);

    // The same order list is reused; DeepestFirstOrder clears it before filling it.
    DeepestFirstOrder(
        CreatedFoldersList.Count(), [](size_t i) { return CreatedFoldersList[i].Depth; }, &order);
    for (size_t i = 0; i < order.Count(); i++) b.Add(PlanFolder, PlanRuns, order[i].Index, true);

    // Only programs have a second pass; those that do not run in it are left
    // out, since that pass moves no bar.
    MARK_SOURCE();
    for (size_t i = 0; i < UninstallerTasksList.Count(); i++) {
        const TaskItem& task = UninstallerTasksList[i];
        const RunProgramDetails* program = DetailsOf<RunProgramDetails>(task);
        // Only RunProgram tasks with details and an applying OS flag are considered; none of these
        // steps is counted in Total.
        if (task.Type != TaskType::RunProgram || !program ||
            ApplicableOSFlag(task.OSFlags, osCode) == 0)
            continue;
        if (TaskRunsInPass(TaskType::RunProgram, program->ExecutionTime, PassAfterRemoval))
            b.Add(PlanProgramAfter, PlanRuns, i, false);
    }
}

bool PlanStepIsForUser(const PlanStep& step) {
    switch (step.Operation) {
        case PlanUndo: {
            const TaskItem& task = DoneTasksList[step.Index];
            // A recorded value counts as the user's when its BaseKey is 0.
            if (const auto* d = DetailsOf<RegistryValueDetails>(task)) return d->BaseKey == 0;
            if (const auto* d = DetailsOf<FileAssociationDetails>(task)) return d->ForAll == 0;
            return false;
        }
        case PlanTask:
        case PlanProgramAfter: {
            const TaskItem& task = UninstallerTasksList[step.Index];
            if (const auto* d = DetailsOf<RunProgramDetails>(task)) return d->RunForUser == 1;
            if (const auto* d = DetailsOf<RegistryValueDetails>(task)) return d->BaseKey == 0;
            // A page, whatever its RunForUser: a browser never runs elevated.
            if (task.Type == TaskType::OpenInBrowser) return true;
            return false;
        }
        case PlanRegistryKey:
            // Uses the same unsigned comparison as KeySkip.
            return static_cast<uint32_t>(RegistryKeysList[step.Index].Root) ==
                   static_cast<uint32_t>(RootCurrentUser);
        // The folder change, files and folders stay with this process.
        default:
            return false;
    }
}

EntryRemoval InstalledEntryRemoval(int32_t createAddRemoveEntry, int32_t addRemoveForAllUsers) {
    // Only exactly 1 removes an entry; for example (1,0) gives EntryOfUser, (1,1) gives
    // EntryOfMachine and (1,2) gives EntryKept.
    if (createAddRemoveEntry != 1) return EntryKept;
    if (addRemoveForAllUsers == 0) return EntryOfUser;
    if (addRemoveForAllUsers == 1) return EntryOfMachine;
    return EntryKept;
}
