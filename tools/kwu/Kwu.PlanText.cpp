/*
 * Turns an uninstall plan into numbered text lines, reading each step's record from the
 * process-wide lists that parsing filled. PlanLines walks the steps in order and prints a phase
 * heading whenever the operation changes. It describes each step through the Undo, Task and Key
 * helpers, which look up the record by the step's Index. Each line notes why a step is skipped or
 * refused, or that it runs as the user in a split run, and shows its progress percentage if it has
 * one. Group names come from the document's item lists, and the installed-programs entry and the
 * closing message follow the steps.
 */
#include "Kwu.PlanText.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Registry.SharedKeys.h"
#include "SharedStructuresInstUninst.h"
#include "Uninstaller.Data.h"
#include "Uninstaller.IpcMessage.h"
#include "Uninstaller.Plan.h"
#include "Uninstaller.Tasks.Select.h"
#include "UninstallerTasks.Protected.h"

namespace {

// The codes ParseOSCode accepts by name; it indexes TaskOSFlagNames with OSFlagIndex unchecked, so
// each code here must have a flag index.
const int OSCodes[] = {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65};

// Takes exactly Length bytes, so any zero byte inside the String is kept rather than ending the
// text.
std::string Text(const String& s) { return std::string(s.c_str(), s.Length()); }

// Only the low 32 bits are compared with the root constants; any other value is shown as "(no
// root)".
std::string RootName(int64_t root) {
    uint32_t r = static_cast<uint32_t>(root);
    if (r == static_cast<uint32_t>(RootCurrentUser)) return "HKCU";
    if (r == static_cast<uint32_t>(RootLocalMachine)) return "HKLM";
    return "(no root)";
}

// BaseKey numbers differ from Key's Root values: 0 is HKCU, 1 is HKLM, and anything else is shown
// raw, e.g. 7 gives "(BaseKey 7)".
std::string BaseKeyName(int64_t baseKey) {
    if (baseKey == 0) return "HKCU";
    if (baseKey == 1) return "HKLM";
    return "(BaseKey " + std::to_string(baseKey) + ")";
}

// An empty value name is shown as "(default)"; the refusal note appears when
// IsProtectedEnvironmentValue matches the path and name.
std::string Value(const RegistryValueDetails& d) {
    std::string s = BaseKeyName(d.BaseKey) + "\\" + Text(d.KeyPath) + " [" +
                    (d.ValueName.IsEmpty() ? std::string("(default)") : Text(d.ValueName)) + "]";
    if (IsProtectedEnvironmentValue(d.KeyPath.c_str(), d.ValueName.c_str()))
        s += ", refused: Windows's own variable";
    return s;
}

// Only ForceRemove equal to 1 means subkeys go too; 0, 2 or any other value gets the no-subkeys
// wording. An empty path is never passed to IsSharedRegistryKey.
std::string Key(const RegistryKeyEntry& key) {
    std::string s = "delete key " + RootName(key.Root) + "\\" + Text(key.KeyPath) +
                    (key.ForceRemove == 1 ? " with its subkeys" : " (not when it has subkeys)");
    if (!key.KeyPath.IsEmpty() && IsSharedRegistryKey(key.KeyPath.c_str()))
        s += ", refused: a shared key";
    return s;
}

// The parenthesis opened by the RunMode text is closed at the return, e.g. RunMode 1 with
// RunHidden 1 gives "run X (shell, hidden)".
std::string Program(const RunProgramDetails& d) {
    std::string s = "run " + Text(d.ProgramPath);
    if (!d.CommandLine.IsEmpty()) s += " " + Text(d.CommandLine);
    s += d.RunMode == 1   ? " (shell"
         : d.RunMode == 0 ? " (direct"
                          : " (RunMode " + std::to_string(d.RunMode);
    if (d.RunHidden == 1) s += ", hidden";
    if (d.WaitUntilQuit == 1) s += ", waited for";
    return s + ")";
}

// The details types are tried in turn and the first match wins; a created-key record is done in
// the key phase, and an unknown type ends as "Type N: nothing".
std::string Undo(const TaskItem& item) {
    if (item.Type == DoneTaskType::RegistryKeyCreated)
        return "registry key created: deleted with the keys below";
    if (const auto* d = DetailsOf<RegistryValueDetails>(item)) return "delete value " + Value(*d);
    if (const auto* d = DetailsOf<FileAssociationDetails>(item))
        return "remove association " + Text(d->Extension) + " " + Text(d->ProgramKey) +
               (d->ForAll == 0 ? " (this user)" : " (all users)");
    if (const auto* d = DetailsOf<DllRegistrationDetails>(item))
        return "unregister " + Text(d->DLLPath) + " (regsvr32 /u /s)";
    if (const auto* d = DetailsOf<EnvironmentVariableDetails>(item)) {
        std::string s = "remove environment variable " + Text(d->VariableName);
        if (IsProtectedEnvironmentVariable(d->VariableName.c_str()))
            s += ", refused: Windows's own";
        return s;
    }
    if (const auto* d = DetailsOf<IniGroupDetails>(item))
        return "remove INI group [" + Text(d->GroupName) + "] from " + Text(d->IniPath);
    if (const auto* d = DetailsOf<IniValueDetails>(item))
        return "remove INI value [" + Text(d->Group) + "] " + Text(d->ValueName) + " from " +
               Text(d->IniPath);
    return "Type " + std::to_string(item.Type) + ": nothing";
}

// Key-deletion tasks are caught by type before any details lookup, because their work happens in
// the key phase.
std::string Task(const TaskItem& item) {
    if (item.Type == TaskType::DeleteRegistryKey)
        return "registry key task: deleted with the keys below";
    if (const auto* d = DetailsOf<RunProgramDetails>(item)) return Program(*d);
    if (const auto* d = DetailsOf<RegistryValueDetails>(item)) return "delete value " + Value(*d);
    if (const auto* d = DetailsOf<FileCopyDetails>(item))
        return "copy " + Text(d->SourceFile) + " to " + Text(d->DestinationFile);
    if (const auto* d = DetailsOf<FilePathDetails>(item)) return "delete file " + Text(d->FilePath);
    if (const auto* d = DetailsOf<FolderCreateDetails>(item))
        return "create folder " + Text(d->Address);
    if (const auto* d = DetailsOf<FolderRemoveDetails>(item)) {
        std::string s = "delete folder " + Text(d->Address);
        if (d->Recursive == 1) s += ", with subfolders";
        if (d->Force == 1) s += ", read-only files too";
        return s;
    }
    if (const auto* d = DetailsOf<BrowserDetails>(item))
        return "open " + Text(d->Address) + " in the browser (never by an elevated process)";
    return "Type " + std::to_string(item.Type) + ": nothing";
}

// The key of a per-user step's field that a split run cannot send to the
// user's process (IpcFieldTravels refuses it); null when there is none.
const char* UnsendableField(const PlanStep& step) {
    // A field counts as unsendable when IpcFieldTravels rejects its text.
    auto unsendable = [](const String& text) { return !IpcFieldTravels(text.c_str()); };
    const TaskItem* item = nullptr;
    // Key steps have no TaskItem, so only their key path is checked.
    if (step.Operation == PlanRegistryKey)
        return unsendable(RegistryKeysList[step.Index].KeyPath) ? "key path" : nullptr;
    // Undo steps index DoneTasksList; tasks and after-programs index UninstallerTasksList; file,
    // folder and folder-change steps leave item null and report nothing.
    if (step.Operation == PlanUndo) item = &DoneTasksList[step.Index];
    if (step.Operation == PlanTask || step.Operation == PlanProgramAfter)
        item = &UninstallerTasksList[step.Index];
    if (!item) return nullptr;
    // Only the first failing field is named, so a record with both fields bad reports "KeyPath".
    if (const auto* d = DetailsOf<RegistryValueDetails>(*item))
        return unsendable(d->KeyPath)     ? "KeyPath"
               : unsendable(d->ValueName) ? "ValueName"
                                          : nullptr;
    if (const auto* d = DetailsOf<FileAssociationDetails>(*item))
        return unsendable(d->Extension)    ? "Extension"
               : unsendable(d->ProgramKey) ? "ProgramKey"
                                           : nullptr;
    if (const auto* d = DetailsOf<RunProgramDetails>(*item))
        return unsendable(d->ProgramPath)   ? "ProgramPath"
               : unsendable(d->CommandLine) ? "CommandLine"
                                            : nullptr;
    if (const auto* d = DetailsOf<BrowserDetails>(*item))
        return unsendable(d->Address) ? "Address" : nullptr;
    return nullptr;
}

std::string SkipText(const PlanStep& step, int osCode) {
    switch (step.Skip) {
        case SkipOSFlag:
            // A code without a flag index says so; otherwise the line names the flag, e.g.
            // "skipped: <name>=0".
            return "skipped: " + (OSFlagIndex(osCode) < 0 ? std::string("no flag for this system")
                                                          : OSCodeName(osCode) + "=0");
        case SkipOtherPass: {
            // A task without RunProgramDetails counts as ExecutionTime 0; only 1 reads as the
            // second pass.
            const auto* d = DetailsOf<RunProgramDetails>(UninstallerTasksList[step.Index]);
            int32_t time = d ? d->ExecutionTime : 0;
            return time == 1 ? "skipped: second pass"
                             : "skipped: ExecutionTime " + std::to_string(time);
        }
        case SkipLeftFile:
            return "kept: LeaveFiles";
        case SkipEmptyKeyPath:
            return "skipped: empty key path";
        case SkipNoRoot:
            return "skipped: BaseKey names no root";
        default:
            // PlanRuns and any unknown reason add no text.
            return "";
    }
}

std::string EntryText(const UninstallConfigRecord& c) {
    return Text(c.AddRemoveEntryName) + " when it shows \"" + Text(c.AddRemoveProgramName) +
           "\" \"" + Text(c.AddRemoveProgramVersion) + "\"";
}

}  // namespace

// Compares lower-cased, space-trimmed paths after giving the folder a trailing backslash. The path
// must be longer than the folder, so the folder itself never matches. E.g. folder "C:\App" and
// path "c:\app\sub\x.dll": the prefix matches and the rest "sub\x.dll" holds a backslash, so the
// result is true only when `below` is set.
bool PathInFolder(const String& path, const String& folder, bool below) {
    String f = TrimmedSpaces(folder.c_str()), p = TrimmedSpaces(path.c_str());
    f = LowerCased(f.c_str(), f.Length());
    p = LowerCased(p.c_str(), p.Length());
    // An empty folder would prefix every path, so it matches nothing.
    if (f.IsEmpty()) return false;
    if (f[f.Length() - 1] != '\\') f.AppendChar('\\');
    if (p.Length() <= f.Length() || strncmp(p.c_str(), f.c_str(), f.Length()) != 0) return false;
    return below || !strchr(p.c_str() + f.Length(), '\\');
}

namespace {

// The first folder task that runs before step `before` of the plan and
// deletes `path` (every file below it, or, not recursive, those directly in
// it); -1 for none.
int FolderTaskDeleting(const UninstallPlan& plan, size_t before, const String& path) {
    // Only running task steps before `before` count; the result is an index into
    // UninstallerTasksList, not a step number, so PlanLines can look it up in `tasks`.
    for (size_t i = 0; i < before; i++) {
        const PlanStep& step = plan.Steps[i];
        if (step.Operation != PlanTask || step.Skip != PlanRuns) continue;
        const auto* d = DetailsOf<FolderRemoveDetails>(UninstallerTasksList[step.Index]);
        if (d && PathInFolder(path, d->Address, d->Recursive == 1))
            return static_cast<int>(step.Index);
    }
    return -1;
}

// Each list element's group, as Items names it.
std::vector<std::string> ItemGroups(const IniDocument& doc, const char* list) {
    std::vector<std::string> groups;
    ForEachItem(doc, doc.FindGroup(list),
                [&](const String& field, long) { groups.push_back(Text(field)); });
    return groups;
}

}  // namespace

// A name must match a flag name fully, ignoring case; otherwise whole decimal text from 0 to 1000
// is taken. E.g. "12" gives 12, while "12x", "-1", "1001" and "" give -1. strtol skips leading
// whitespace, so " 12" also gives 12.
int ParseOSCode(const char* text) {
    for (int code : OSCodes) {
        const char* name = TaskOSFlagNames[OSFlagIndex(code)];
        size_t i = 0;
        while (name[i] && text[i] && AsciiLower(name[i]) == AsciiLower(text[i])) i++;
        if (!name[i] && !text[i]) return code;
    }
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 1000) return -1;
    return static_cast<int>(value);
}

std::string OSCodeName(int osCode) {
    int index = OSFlagIndex(osCode);
    // Codes with no flag are shown by number, e.g. "OS code 12".
    return index < 0 ? "OS code " + std::to_string(osCode) : TaskOSFlagNames[index];
}

std::vector<std::string> PlanLines(const IniDocument& doc, const UninstallPlan& plan, int osCode,
                                   bool silent) {
    // Both vectors are indexed by record position, which relies on ItemGroups giving one group per
    // list element in the order the parser filled the lists.
    std::vector<std::string> done = ItemGroups(doc, "DoneTasks");
    std::vector<std::string> tasks = ItemGroups(doc, "UninstallerTasks");
    // The parser adds a key for each recorded key, then for each key task,
    // in list order.
    std::vector<std::string> keys;
    // keys[step.Index] below relies on this order matching RegistryKeysList.
    for (size_t i = 0; i < DoneTasksList.Count(); i++)
        if (DoneTasksList[i].Type == DoneTaskType::RegistryKeyCreated) keys.push_back(done[i]);
    for (size_t i = 0; i < UninstallerTasksList.Count(); i++)
        if (UninstallerTasksList[i].Type == TaskType::DeleteRegistryKey) keys.push_back(tasks[i]);

    std::vector<std::string> lines;
    // Indexed by operation; the empty entry is never printed because folder-change steps get no
    // heading.
    static const char* const Phases[] = {
        "1. recorded actions undone",
        "2. uninstaller tasks, first pass",
        "3. registry keys, deepest first",
        "",
        "4. created files",
        "5. created folders, deepest first, each when empty",
        "6. programs of the second pass",
    };
    static_assert(sizeof(Phases) / sizeof(Phases[0]) == PlanOperationCount,
                  "a heading for each operation");
    for (size_t i = 0; i < plan.Steps.Count(); i++) {
        const PlanStep& step = plan.Steps[i];
        // A heading starts each run of steps with the same operation.
        if (step.Operation != PlanEnterExeFolder &&
            (i == 0 || plan.Steps[i - 1].Operation != step.Operation))
            lines.push_back(Phases[step.Operation]);
        std::string what;
        switch (step.Operation) {
            case PlanUndo:
                what = "[" + done[step.Index] + "] " + Undo(DoneTasksList[step.Index]);
                break;
            case PlanTask:
            case PlanProgramAfter:
                what = "[" + tasks[step.Index] + "] " + Task(UninstallerTasksList[step.Index]);
                break;
            case PlanRegistryKey:
                what = "[" + keys[step.Index] + "] " + Key(RegistryKeysList[step.Index]);
                break;
            case PlanEnterExeFolder:
                what = "current directory: the uninstaller's own folder";
                break;
            case PlanFile:
                what = "delete " + Text(CreatedFilesList[step.Index]);
                break;
            case PlanFolder:
                what = "remove " + Text(CreatedFoldersList[step.Index].Path);
                break;
        }
        // A key task does its work among the keys, whatever its flags say.
        bool keyTask = step.Operation == PlanTask &&
                       UninstallerTasksList[step.Index].Type == TaskType::DeleteRegistryKey;
        bool page = step.Operation == PlanTask &&
                    UninstallerTasksList[step.Index].Type == TaskType::OpenInBrowser;
        // The order sets which note wins: a skip reason first, except for key tasks, then a
        // browser page in a silent run, then a field that cannot travel, then the plain per-user
        // note.
        if (step.Skip != PlanRuns && !keyTask)
            what += "; " + SkipText(step, osCode);
        else if (page && silent)
            what += "; skipped, unattended run";  // nobody is there to read it
        else if (PlanStepIsForUser(step) && UnsendableField(step))
            what += std::string("; fails in a split run: its ") + UnsendableField(step) +
                    " holds a quote before a comma, which cannot be sent to the user's process";
        else if (PlanStepIsForUser(step))
            what += "; as the user in a split run";
        // LeaveFiles keeps a file, but an earlier running folder task may already have deleted it,
        // and the line names that task.
        if (step.Operation == PlanFile && step.Skip == SkipLeftFile) {
            int task = FolderTaskDeleting(plan, i, CreatedFilesList[step.Index]);
            if (task >= 0)
                what += ", but the folder task [" + tasks[task] + "] has deleted it before";
        }
        // A negative Bar leaves four spaces so the columns stay aligned, e.g. step 3 with Bar 40
        // gives "   3  40%  what".
        char bar[16] = "";
        if (step.Bar >= 0) snprintf(bar, sizeof(bar), "%3d%%", step.Bar);
        char number[16];
        snprintf(number, sizeof(number), "%4u", static_cast<unsigned>(i + 1));
        lines.push_back(std::string(number) + " " + (bar[0] ? bar : "    ") + "  " + what);
    }
    lines.push_back("then");
    const UninstallConfigRecord& c = UninstallConfig;
    // InstalledEntryRemoval picks whose entry goes from the two config fields; any other result
    // removes none.
    switch (InstalledEntryRemoval(c.CreateAddRemoveEntry, c.AddRemoveForAllUsers)) {
        case EntryOfUser:
            lines.push_back("  remove the user's installed-programs entry " + EntryText(c) +
                            "; as the user in a split run");
            break;
        case EntryOfMachine:
            lines.push_back("  remove the machine's installed-programs entry " + EntryText(c));
            break;
        default:
            lines.push_back("  no installed-programs entry removed");
            break;
    }
    // Only RebootRequired equal to 1 leads to the restart question.
    lines.push_back(c.RebootRequired == 1 ? "  restart question (texts 14 and 15)"
                                          : "  final message (texts 1 and 2)");
    return lines;
}
