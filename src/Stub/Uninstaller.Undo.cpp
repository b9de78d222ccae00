#include "Uninstaller.Undo.h"

#include "../Registry.h"
#include "../SourceMark.h"
#include "RegistryUninstaller.h"
#include "SharedTasks.h"
#include "Uninstaller.ForUser.h"
#include "UninstallerTasks.h"

namespace {

void UndoRegistryValue(const RegistryValueDetails& d) {
    MARK_SOURCE();
    if (d.KeyPath.IsEmpty()) return;
    // The 64-bit value as read: only exactly 0 or 1 names a root.
    if (d.BaseKey == 0) {
        if (UserValueExists(RootCurrentUser, d.KeyPath.c_str(), d.ValueName.c_str(), WaitIdlePumpingEvents))
            UserDeleteValue(RootCurrentUser, d.KeyPath.c_str(), d.ValueName.c_str(), WaitIdlePumpingEvents);
    } else if (d.BaseKey == 1) {
        if (ValueExists(RootLocalMachine, d.KeyPath.c_str(), d.ValueName.c_str()))
            DeleteValue(RootLocalMachine, d.KeyPath.c_str(), d.ValueName.c_str());
    }
}

}  // namespace

int UndoDoneTask(const TaskItem& item) {
    MARK_SOURCE();
    if (!item.Details) return 1;
    switch (item.Type) {
    case 1:
        if (const auto* d = DetailsOf<RegistryValueDetails>(item)) UndoRegistryValue(*d);
        break;
    case 2:
        if (const auto* d = DetailsOf<FileAssociationDetails>(item)) {
            if (d->ProgramKey.IsEmpty() || d->Extension.IsEmpty()) break;
            if (d->ForAll == 0)
                UserRemoveFileAssociation(d->Extension.c_str(), d->ProgramKey.c_str(), WaitIdlePumpingEvents);
            else
                RemoveFileAssociation(d->Extension.c_str(), d->ProgramKey.c_str(), 1);
        }
        break;
    case 3:
        if (const auto* d = DetailsOf<DllRegistrationDetails>(item)) {
            if (!d->DLLPath.IsEmpty()) RegisterDll(d->DLLPath.c_str(), 0, WaitIdlePumpingEvents);
        }
        break;
    case 4:
        if (const auto* d = DetailsOf<EnvironmentVariableDetails>(item)) {
            if (!d->VariableName.IsEmpty()) RemoveEnvironmentVariable(d->VariableName.c_str());
        }
        break;
    case 5:
        if (const auto* d = DetailsOf<IniGroupDetails>(item)) {
            if (!d->IniPath.IsEmpty() && !d->GroupName.IsEmpty())
                RemoveIniGroup(d->GroupName.c_str(), d->IniPath.c_str());
        }
        break;
    case 6:
        if (const auto* d = DetailsOf<IniValueDetails>(item)) {
            if (!d->IniPath.IsEmpty() && !d->Group.IsEmpty() && !d->ValueName.IsEmpty())
                RemoveIniValue(d->Group.c_str(), d->ValueName.c_str(), d->IniPath.c_str());
        }
        break;
    default:
        break;
    }
    MARK_SOURCE();
    return 1;
}
