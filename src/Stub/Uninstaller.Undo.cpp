/*
 * Undoes one action the installer recorded, chosen by the item's type, and writes one log line for
 * it through LogOperation. Each case reads its details through DetailsOf and does nothing when
 * they are null or when a name or path it needs is empty. Every path ends in return 1, so a caller
 * walking the list goes on after any failure.
 */
#include "Uninstaller.Undo.h"

#include "../Registry.h"
#include "../SourceMark.h"
#include "RegistryUninstaller.h"
#include "SharedTasks.h"
#include "Uninstaller.ForUser.h"
#include "Uninstaller.Tasks.h"
#include "Uninstaller.Unattended.h"
#include "UninstallerTasks.h"
#include "UninstallerTasks.Protected.h"

int UndoDoneTask(const TaskItem& item) {
    MARK_SOURCE();
    // An item without details has nothing to undo and still counts as handled.
    if (!item.Details) return 1;
    switch (item.Type) {
        case DoneTaskType::RegistryValueWritten:
            // When DetailsOf yields null, the case does nothing.
            if (const auto* d = DetailsOf<RegistryValueDetails>(item)) DeleteRegistryValue(*d);
            break;
        case DoneTaskType::FileAssociationMade:
            if (const auto* d = DetailsOf<FileAssociationDetails>(item)) {
                if (d->ProgramKey.IsEmpty() || d->Extension.IsEmpty()) break;
                // A ForAll of 0 takes UserRemoveFileAssociation, which is given
                // WaitIdlePumpingEvents to wait with; any other value takes RemoveFileAssociation
                // with 1.
                int removed =
                    d->ForAll == 0
                        ? UserRemoveFileAssociation(d->Extension.c_str(), d->ProgramKey.c_str(),
                                                    WaitIdlePumpingEvents)
                        : RemoveFileAssociation(d->Extension.c_str(), d->ProgramKey.c_str(), 1);
                // AssociationSharedKept gets its own wording; every other result goes through
                // ResultText, so any other nonzero value reads as done and 0 as failed.
                LogOperation("remove file association", d->Extension.c_str(), d->ProgramKey.c_str(),
                             removed == AssociationSharedKept
                                 ? "refused for the extension, shared with other programs; "
                                   "the product's entries in it removed"
                                 : ResultText(removed));
            }
            break;
        case DoneTaskType::DllRegistered:
            if (const auto* d = DetailsOf<DllRegistrationDetails>(item)) {
                // RegisterDll is called with 0, logged as unregistering; an empty path is passed
                // over with no log line.
                if (!d->DLLPath.IsEmpty())
                    LogOperation(
                        "unregister DLL", d->DLLPath.c_str(), nullptr,
                        ResultText(RegisterDll(d->DLLPath.c_str(), 0, WaitIdlePumpingEvents)));
            }
            break;
        case DoneTaskType::EnvironmentVariableSet:
            if (const auto* d = DetailsOf<EnvironmentVariableDetails>(item)) {
                if (d->VariableName.IsEmpty()) break;
                const char* name = d->VariableName.c_str();
                // On a zero result the log tells a protected name apart from the rest, so a
                // refusal reads differently from a variable that was missing or could not be
                // removed.
                int removed = RemoveEnvironmentVariable(name);
                LogOperation("remove environment variable", name, nullptr,
                             removed ? "done"
                             : IsProtectedEnvironmentVariable(name)
                                 ? "refused, a variable of Windows itself"
                                 : "failed or not there");
            }
            break;
        case DoneTaskType::IniGroupWritten:
            if (const auto* d = DetailsOf<IniGroupDetails>(item)) {
                // Both the file and the group must be named; a line is logged only when the
                // removal call was made.
                if (!d->IniPath.IsEmpty() && !d->GroupName.IsEmpty()) {
                    RemoveIniGroup(d->GroupName.c_str(), d->IniPath.c_str());
                    LogOperation("remove INI group", d->IniPath.c_str(), d->GroupName.c_str(),
                                 "done");
                }
            }
            break;
        case DoneTaskType::IniValueWritten:
            if (const auto* d = DetailsOf<IniValueDetails>(item)) {
                // The file, the group and the value must all be named; otherwise nothing is called
                // or logged.
                if (!d->IniPath.IsEmpty() && !d->Group.IsEmpty() && !d->ValueName.IsEmpty()) {
                    RemoveIniValue(d->Group.c_str(), d->ValueName.c_str(), d->IniPath.c_str());
                    LogOperation("remove INI value", d->IniPath.c_str(), d->ValueName.c_str(),
                                 "done");
                }
            }
            break;
        // Any type not listed above is passed over and still returns 1.
        default:
            break;
    }
    MARK_SOURCE();
    return 1;
}
